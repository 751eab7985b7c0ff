/*
 * Makes the user's desktop agree with the association state the caller passes: it writes or
 * removes two desktop entries, the hicolor icons, the [Default Applications] lines of
 * mimeapps.list and the file-manager action files. Each target runs inside Guarded, so a throwing
 * step is logged and the next one still runs. WriteFile and RemoveFile report whether anything on
 * disk changed, and any change to the entries or icons starts update-desktop-database on the
 * applications folder. The mimeapps.list step reads the text, rewrites it line by line in
 * UpdateMimeAppsText, writes it atomically, and only then forgets the defaults it gave back
 * through TRememberedDefaults. kMimeTable maps extensions to shared-mime-info types for both the
 * entry's MimeType key and the defaults.
 */
#include "platform/desktop/DesktopExport.h"

#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <system_error>

#include "platform/desktop/ProcessRunner.h"
#include "platform/fs/AtomicFile.h"
#include "platform/log/Log.h"
#include "platform/paths/Paths.h"
#include "platform/text/TextUtil.h"

namespace pixolet::desktop {

namespace fs = std::filesystem;

namespace {

// One row of extensions that share the same MIME types; both lists are split on blanks at each
// lookup by SplitNonEmpty, and the extensions keep their leading dot.
struct MimeRow {
  std::string_view extensions;  // blank-separated
  std::string_view mimes;       // blank-separated
  // Icon libraries have no type of their own: taking over theirs would make Pixolet the
  // default program for every Windows executable. Pixolet is only offered for them.
  bool mayBeDefault = true;
};

// shared-mime-info names. Formats that no glob names but that content detection recognises
// (.jfif, .pcc, .pdd, .m1v, .dll, ...) get the detected type; formats the database does not
// know at all (.fax, .psp, .okt, ...) get none, as any type we invented would match nothing.
constexpr MimeRow kMimeTable[] = {
    {".bmp .dib", "image/bmp"},
    {".wmf", "image/wmf"},
    {".emf", "image/emf"},
    {".jfif .jpg .jpe .jpeg", "image/jpeg"},
    {".gif", "image/gif"},
    {".rle", "image/rle"},
    {".vst .vda .tga .icb", "image/x-tga"},
    {".tiff .tif", "image/tiff"},
    {".eps", "image/x-eps"},
    {".pcx .pcc", "image/vnd.zbrush.pcx"},
    {".sgi", "image/x-sgi"},
    {".rgb", "image/x-rgb"},
    {".psd .pdd", "image/vnd.adobe.photoshop"},
    {".ppm", "image/x-portable-pixmap"},
    {".pgm", "image/x-portable-graymap"},
    {".pbm", "image/x-portable-bitmap"},
    {".pcd", "image/x-photo-cd"},
    {".png", "image/png"},
    {".xbm", "image/x-xbitmap"},
    {".xpm", "image/x-xpixmap"},
    {".ico", "image/vnd.microsoft.icon"},
    {".ani", "application/x-navi-animation"},
    {".cur", "image/x-win-bitmap"},
    {".wbmp", "image/vnd.wap.wbmp"},
    {".jp2", "image/jp2"},
    {".jpc", "image/x-jp2-codestream"},
    {".pnm", "image/x-portable-anymap"},
    {".ras", "image/x-cmu-raster"},
    {".icl .exe .dll", "application/x-ms-dos-executable", false},
    {".wav", "audio/x-wav"},
    {".mid .midi", "audio/midi"},
    {".aif .aiff", "audio/x-aiff"},
    {".aifc", "audio/x-aifc"},
    {".au", "audio/basic"},
    {".mp3 .mpa", "audio/mpeg"},
    {".ogg", "audio/ogg audio/x-vorbis+ogg"},
    {".669 .med .m15 .mod .mtm .ult .uni", "audio/x-mod"},
    {".it", "audio/x-it"},
    {".stm", "audio/x-stm"},
    {".s3m", "audio/x-s3m"},
    {".xm", "audio/x-xm"},
    {".wma", "audio/x-ms-wma"},
    {".flac", "audio/flac"},
    {".avi", "video/x-msvideo"},
    {".mpeg .mpg .mpe .m1v .mp2v .mpv2", "video/mpeg"},
    {".mp2", "video/mpeg audio/mp2"},
    {".mov .qt", "video/quicktime"},
    {".3gp", "video/3gpp"},
    {".txt .diz", "text/plain"},
    {".nfo", "text/x-nfo"},
    {".rtf", "application/rtf"},
};

// The per-user folder that holds both desktop entries; it is also the folder handed to
// update-desktop-database.
fs::path ApplicationsDir() {
  return paths::XdgDataHome() / "applications";
}
// The per-user mimeapps.list, the one read first among the config folders' lists.
fs::path MimeAppsFile() {
  return paths::XdgConfigHome() / "mimeapps.list";
}

// An existence check that fails with an error counts as absent, so the caller treats the file as
// new and writes it.
std::optional<std::string> ReadIfExists(const fs::path& file) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return std::nullopt;
  return ReadWholeFile(file);
}

// Writes only when the content or mode differs; true when the file changed. The mode is
// what the file would have if we created it with `requested` (the umask applies).
bool WriteFile(const fs::path& file, const std::string& content, fs::perms requested) {
  // Compares against the mode after the umask, so with umask 022 a request of 0666 compares
  // against 0644 and an unchanged file is not rewritten on every export.
  const auto mode = fs::perms(CreationMode(static_cast<mode_t>(requested)));
  std::error_code ec;
  const auto old = ReadIfExists(file);
  // fs::perms::mask keeps only the permission bits, so the file type in the status does not spoil
  // the comparison.
  const bool sameMode =
      fs::exists(file, ec) && (fs::status(file, ec).permissions() & fs::perms::mask) == mode;
  // A missing file has no old content, so it is always written.
  if (old && *old == content && sameMode) return false;
  if (!paths::EnsureDir(file.parent_path()))
    throw std::system_error(std::make_error_code(std::errc::io_error),
                            "cannot create " + file.parent_path().string());
  // fs::permissions runs after the write so the final file carries `mode` whatever mode the write
  // left; it throws on failure, which Guarded logs.
  WriteFileAtomically(file, content);
  fs::permissions(file, mode);
  return true;
}

// fs::remove returns false for a file that was not there, so removing twice reports no change;
// only a real error throws.
bool RemoveFile(const fs::path& file) {
  std::error_code ec;
  const bool removed = fs::remove(file, ec);
  if (ec) throw std::system_error(ec, "cannot remove " + file.string());
  return removed;
}

// Runs one step; a failure is logged and the next step still runs.
template <typename Step>
bool Guarded(std::string_view what, Step step) {
  // Only std::exception is caught; a failing step returns false, so it never counts as a change.
  try {
    return step();
  } catch (const std::exception& e) {
    LogLine(std::string("desktop integration: ") + std::string(what) + ": " + e.what());
    return false;
  }
}

// Escapes of a desktop-entry string value.
std::string EscapeStringValue(std::string_view s) {
  // Only the backslash and the three control characters are escaped; ';' and all other bytes pass
  // through unchanged, e.g. a\b becomes a\\b.
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Every item is followed by ';', the last one included; an empty vector gives "", which leaves the
// key's value empty.
std::string JoinList(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& i : items) out.append(i).append(";");
  return out;
}

// Collects the types of every openable extension in first-seen order without duplicates.
// MimeTypesOf includes the executable row, so Pixolet is offered for those files even though they
// never become its defaults; extensions the table lacks add nothing.
std::string ApplicationEntry(const TDesktopAssociations& state) {
  std::vector<std::string> mimes;
  for (const auto& ext : state.openableExtensions)
    for (std::string_view m : MimeTypesOf(ext))
      if (std::find(mimes.begin(), mimes.end(), m) == mimes.end()) mimes.emplace_back(m);
  // %f passes one file per launch; the executable path is quoted by DesktopExecArg.
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Version=1.0\n"
         "Name=Pixolet\n"
         "Comment=Browse, view and convert pictures, sounds and movies\n"
         "Exec=" +
         DesktopExecArg(state.executable.string()) +
         " %f\n"
         "Icon=pixolet\n"
         "Terminal=false\n"
         "Categories=Graphics;Viewer;AudioVideo;\n"
         "MimeType=" +
         JoinList(mimes) + "\n";
}

// NoDisplay keeps the folder action out of menus, while inode/directory offers it for folders.
std::string BrowseEntry(const fs::path& exe) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Version=1.0\n"
         "Name=Browse with Pixolet\n"
         "Exec=" +
         DesktopExecArg(exe.string()) +
         " %f\n"
         "Icon=pixolet\n"
         "Terminal=false\n"
         "NoDisplay=true\n"
         "MimeType=inode/directory;\n";
}

// ---- mimeapps.list ----

constexpr std::string_view kDefaultGroup = "[Default Applications]";

// Removes a single trailing CR, so CRLF files compare and parse like LF files.
std::string_view StripCr(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Any trimmed line that starts with '[' counts, even a malformed one, so a group always ends at
// such a line.
bool IsGroupHeader(std::string_view line) {
  line = Trim(line);
  return !line.empty() && line.front() == '[';
}

// Both views point into the line passed to ParseEntry; they stay valid only while that string is
// neither changed nor erased, which is why callers read or copy them before touching the line.
struct Entry {
  std::string_view key;    // as written, trimmed
  std::string_view value;  // trimmed, without a trailing CR
};

// Comments, headers and lines without '=' give nothing; the key may be empty, as in "=x", and then
// matches no MIME type.
std::optional<Entry> ParseEntry(std::string_view line) {
  std::string_view t = Trim(line);
  if (t.empty() || t.front() == '#' || t.front() == '[') return std::nullopt;
  const size_t eq = t.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return Entry{Trim(t.substr(0, eq)), Trim(t.substr(eq + 1))};
}

// The first non-blank item of a ';' list, e.g. " ;a.desktop;b" gives "a.desktop"; a list of blanks
// gives "".
std::string_view FirstApp(std::string_view value) {
  while (!value.empty()) {
    const size_t semi = value.find(';');
    std::string_view item = Trim(value.substr(0, semi));
    if (!item.empty()) return item;
    if (semi == std::string_view::npos) break;
    value.remove_prefix(semi + 1);
  }
  return {};
}

// Replaces the value of an entry line, keeping the key and spacing as written and the line
// ending.
std::string WithValue(std::string_view line, std::string_view value) {
  // Only called on lines ParseEntry accepted, so '=' is present. Blanks after '=' are kept:
  // "image/png = gimp.desktop;\r" with "pixolet.desktop;" becomes "image/png =
  // pixolet.desktop;\r".
  size_t start = line.find('=') + 1;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
  std::string out(line.substr(0, start));
  out += value;
  // Everything after the old value's start is replaced, so only the CR is carried over.
  if (!line.empty() && line.back() == '\r') out += '\r';
  return out;
}

// Case-insensitive linear scan, since the set's own ordering compares case-sensitively.
bool ContainsMime(const std::set<std::string>& mimes, std::string_view m) {
  return std::any_of(mimes.begin(), mimes.end(),
                     [&](const std::string& x) { return EqualsIgnoreCase(x, m); });
}

// `restored` names the types whose defaults were handed back; the file update forgets them only
// after writing.
struct MimeAppsResult {
  std::string text;
  std::vector<std::string> restored;
};

// Splits the text into lines, claims every own type, hands back every other type that defaults to
// us, then rebuilds the text. Lines outside [Default Applications] are never edited, and a
// throwing `remember` leaves before any text is returned.
MimeAppsResult UpdateMimeAppsText(std::string_view text, const std::set<std::string>& ownMimes,
                                  const TRememberedDefaults& remembered) {
  std::vector<std::string> lines;
  bool finalNewline = false;
  {
    std::string_view rest = text;
    // "a\nb" gives lines a and b with finalNewline false; "a\n" gives one line a with finalNewline
    // true; empty text gives no lines.
    while (!rest.empty()) {
      const size_t nl = rest.find('\n');
      lines.emplace_back(rest.substr(0, nl));
      if (nl == std::string_view::npos) break;
      rest.remove_prefix(nl + 1);
      finalNewline = rest.empty();
    }
  }
  // Kept to detect that nothing changed, so the original bytes can be returned as they were.
  const std::vector<std::string> original = lines;

  // Recomputed after every insertion and erasure because indices shift; only the first matching
  // header counts, and a missing group gives (size, size).
  auto groupBounds = [&]() -> std::pair<size_t, size_t> {  // header index, end (exclusive)
    for (size_t i = 0; i < lines.size(); ++i) {
      if (Trim(StripCr(lines[i])) != kDefaultGroup) continue;
      size_t end = i + 1;
      while (end < lines.size() && !IsGroupHeader(lines[end])) ++end;
      return {i, end};
    }
    return {lines.size(), lines.size()};
  };
  auto findEntry = [&](std::string_view mime) -> std::optional<size_t> {
    auto [head, end] = groupBounds();
    // When the group is missing, head + 1 exceeds end and the loop does not run.
    for (size_t i = head + 1; i < end; ++i)
      if (auto e = ParseEntry(StripCr(lines[i])); e && EqualsIgnoreCase(e->key, mime)) return i;
    return std::nullopt;
  };

  for (const std::string& mime : ownMimes) {
    const std::string ours = std::string(kDesktopId) + ";";
    if (auto at = findEntry(mime)) {
      const auto e = ParseEntry(StripCr(lines[*at]));
      // Already ours first: nothing changes, and running again cannot overwrite the remembered
      // default with our own id.
      if (FirstApp(e->value) == kDesktopId) continue;
      // Remembered before the line is rewritten; the value is copied out of the line here, before
      // WithValue replaces it.
      remembered.remember(mime, std::string(e->value));
      lines[*at] = WithValue(lines[*at], ours);
      continue;
    }
    // Remembering "" records that there was no earlier default, so handing the type back erases
    // our line instead of restoring one.
    remembered.remember(mime, "");
    auto [head, end] = groupBounds();
    if (head == lines.size()) {
      // Separates a new group from the last line with a blank line unless that line is already
      // blank.
      if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
      lines.emplace_back(kDefaultGroup);
      head = lines.size() - 1;
      end = lines.size();
    }
    // After the group's last non-blank line, so a blank line before the next group stays.
    size_t insertAt = end;
    while (insertAt > head + 1 && Trim(lines[insertAt - 1]).empty()) --insertAt;
    // The new line has no CR, even in a CRLF file.
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), mime + "=" + ours);
  }

  MimeAppsResult result;
  {
    auto [head, end] = groupBounds();
    bool removedAny = false;
    // Walks backwards so erasing line i shifts no line still to be visited.
    for (size_t i = end; i-- > head + 1;) {
      const auto e = ParseEntry(StripCr(lines[i]));
      // Skips non-entries, entries whose first application is another one, and types that are
      // still ours.
      if (!e || FirstApp(e->value) != kDesktopId || ContainsMime(ownMimes, e->key)) continue;
      // Copied because the erase below invalidates the view into the line.
      const std::string mime(e->key);
      const std::string previous = remembered.recall(mime);
      // Empty means no earlier default or none remembered; either way our line goes.
      if (previous.empty()) {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
        removedAny = true;
      } else {
        lines[i] = WithValue(lines[i], previous);
      }
      // Both erased and restored types are listed, so both are forgotten after the write.
      result.restored.push_back(mime);
    }
    // An emptied group at the end of the file goes away with the blank line before it, which is
    // how we add one.
    if (removedAny) {
      std::tie(head, end) = groupBounds();
      bool empty = true;
      for (size_t i = head + 1; i < end; ++i) empty = empty && Trim(lines[i]).empty();
      // Only a group that is empty or blank and reaches the end of the file is removed; an emptied
      // group followed by another group stays.
      if (head < lines.size() && empty && end == lines.size()) {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(head), lines.end());
        // After the erase, lines[head - 1] is the last line, so pop_back removes exactly the blank
        // separator added with the group.
        if (head > 0 && Trim(lines[head - 1]).empty()) lines.pop_back();
      }
    }
  }

  // No change returns the input byte for byte, CRs and a missing final line break included.
  if (lines == original) {
    result.text = std::string(text);
    return result;
  }
  // Ends like the original (a file without a final line break keeps lacking one).
  const bool endWithNewline = text.empty() || finalNewline;
  for (size_t i = 0; i < lines.size(); ++i) {
    result.text += lines[i];
    if (i + 1 < lines.size() || endWithNewline) result.text += '\n';
  }
  return result;
}

void UpdateMimeAppsFile(const std::set<std::string>& ownMimes,
                        const TRememberedDefaults& remembered) {
  fs::path file = MimeAppsFile();
  std::error_code ec;
  // Dotfile managers link the file; replace the file the link points to, not the link.
  if (fs::is_symlink(file, ec)) file = fs::canonical(file);
  // A missing file is handled as empty text.
  const std::string text = ReadIfExists(file).value_or(std::string());
  const MimeAppsResult r = UpdateMimeAppsText(text, ownMimes, remembered);
  if (r.text != text) {
    // Empty text only comes from a file that held nothing but our group, so the file is removed
    // instead of left empty.
    if (r.text.empty()) {
      RemoveFile(file);
    } else {
      if (!paths::EnsureDir(file.parent_path()))
        throw std::system_error(std::make_error_code(std::errc::io_error),
                                "cannot create " + file.parent_path().string());
      WriteFileAtomically(file, r.text);
    }
  }
  // Only once the file no longer needs it.
  for (const auto& mime : r.restored) remembered.forget(mime);
}

}  // namespace

namespace {

// Lowercases the extension and returns the first row listing it; the dot is required, since ".jpg"
// matches but "jpg" does not.
const MimeRow* MimeRowOf(std::string_view ext) {
  const std::string e = AsciiLower(ext);
  for (const MimeRow& row : kMimeTable) {
    const auto exts = SplitNonEmpty(row.extensions, ' ');
    if (std::find(exts.begin(), exts.end(), e) != exts.end()) return &row;
  }
  return nullptr;
}

}  // namespace

std::vector<std::string_view> MimeTypesOf(std::string_view ext) {
  const MimeRow* row = MimeRowOf(ext);
  return row ? SplitNonEmpty(row->mimes, ' ') : std::vector<std::string_view>{};
}

// Rows marked mayBeDefault false give no types, so those files are offered but never claimed.
std::vector<std::string_view> DefaultMimeTypesOf(std::string_view ext) {
  const MimeRow* row = MimeRowOf(ext);
  return row && row->mayBeDefault ? SplitNonEmpty(row->mimes, ' ')
                                  : std::vector<std::string_view>{};
}

std::string DesktopExecArg(std::string_view arg) {
  constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  std::string quoted;
  const bool quote = arg.empty() || arg.find_first_of(kReserved) != std::string_view::npos;
  if (quote) quoted += '"';
  for (char c : arg) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted += '\\';
    if (c == '%') quoted += '%';  // a literal percent sign, not a field code
    quoted += c;
  }
  if (quote) quoted += '"';
  return EscapeStringValue(quoted);
}

// Single quotes around the word, each ' becoming '\'' : it's becomes 'it'\''s', and an empty word
// becomes ''.
std::string ShellQuote(std::string_view word) {
  std::string out = "'";
  for (char c : word) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// Drops the restored list, so `forget` is never called from here.
std::string UpdateMimeApps(std::string_view text, const std::set<std::string>& ownMimes,
                           const TRememberedDefaults& remembered) {
  return UpdateMimeAppsText(text, ownMimes, remembered).text;
}

// The four steps run in this order and independently. Only the entry and icon steps feed
// `changed`; the mimeapps.list step does not count toward the database refresh.
void ExportAssociations(const TDesktopAssociations& state, const TRememberedDefaults& remembered) {
  const fs::path apps = ApplicationsDir();
  bool changed = false;
  changed |= Guarded("application entry", [&] {
    const fs::path file = apps / kDesktopId;
    // 0666 is the request before the umask; when nothing is registered the entry is removed.
    return state.registered ? WriteFile(file, ApplicationEntry(state), fs::perms(0666))
                            : RemoveFile(file);
  });
  changed |= Guarded("browse entry", [&] {
    const fs::path file = apps / kBrowseDesktopId;
    return state.browseWith ? WriteFile(file, BrowseEntry(state.executable), fs::perms(0666))
                            : RemoveFile(file);
  });
  changed |= Guarded("icons", [&] {
    // The entry names its icon by theme name; the user's hicolor theme is where menus find it.
    bool iconsChanged = false;
    for (int size : {32, 64, 256}) {
      const std::string dims = std::to_string(size) + "x" + std::to_string(size);
      const fs::path target =
          paths::XdgDataHome() / "icons" / "hicolor" / dims / "apps" / "pixolet.png";
      const fs::path source = paths::Resource("icons/pixolet-" + std::to_string(size) + ".png");
      std::error_code ec;
      // A missing resource while registered leaves any existing icon as it is; icons are removed
      // only when nothing is registered.
      if (state.registered && fs::exists(source, ec))
        iconsChanged |= WriteFile(target, ReadWholeFile(source), fs::perms(0666));
      else if (!state.registered)
        iconsChanged |= RemoveFile(target);
    }
    return iconsChanged;
  });
  Guarded("mimeapps.list", [&] {
    // Built through DefaultMimeTypesOf, so shared types such as the executable one never become
    // defaults; no own extensions means every default of ours is handed back.
    std::set<std::string> own;
    for (const auto& ext : state.ownExtensions)
      for (std::string_view m : DefaultMimeTypesOf(ext)) own.emplace(m);
    UpdateMimeAppsFile(own, remembered);
    return true;
  });
  // The refresh runs only after a change, and only when the folder exists and the tool is on PATH;
  // it is started detached and not waited for.
  if (changed) {
    std::error_code ec;
    if (fs::is_directory(apps, ec) && process::FindProgram("update-desktop-database"))
      process::StartDetached("update-desktop-database", {apps.string()});
  }
}

// Per-user locations of the three file-manager actions, shared by install and removal.
fs::path DolphinServiceMenuFile() {
  return paths::XdgDataHome() / "kio" / "servicemenus" / "pixolet-open.desktop";
}
fs::path NautilusScriptFile() {
  return paths::XdgDataHome() / "nautilus" / "scripts" / "Open in Pixolet";
}
fs::path NemoActionFile() {
  return paths::XdgDataHome() / "nemo" / "actions" / "pixolet-open.nemo_action";
}

void InstallFileManagerActions(const fs::path& executable) {
  const std::string exe = executable.string();
  // Plasma 6 runs service menus from the user's folder only when the file is executable.
  Guarded("Dolphin service menu", [&] {
    // 0777 before the umask, so the service menu is executable.
    return WriteFile(DolphinServiceMenuFile(),
                     "[Desktop Entry]\n"
                     "Type=Service\n"
                     "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
                     "MimeType=all/all;\n"
                     "Actions=openInPixolet;\n"
                     "\n"
                     "[Desktop Action openInPixolet]\n"
                     "Name=Open in Pixolet\n"
                     "Icon=pixolet\n"
                     "Exec=" +
                         DesktopExecArg(exe) + " %f\n",
                     fs::perms(0777));
  });
  // Nautilus passes the selected names as arguments and runs the script in the shown folder.
  Guarded("Nautilus script", [&] {
    // The shell script turns a relative name into $PWD/name and falls back to the shown folder;
    // the executable is quoted for the shell.
    return WriteFile(NautilusScriptFile(),
                     "#!/bin/sh\n"
                     "# Opens the first selected item (or the shown folder) in Pixolet.\n"
                     "if [ \"$#\" -gt 0 ]; then\n"
                     "  case $1 in\n"
                     "    /*) item=$1 ;;\n"
                     "    *) item=$PWD/$1 ;;\n"
                     "  esac\n"
                     "else\n"
                     "  item=$PWD\n"
                     "fi\n"
                     "exec " +
                         ShellQuote(exe) + " \"$item\"\n",
                     fs::perms(0777));
  });
  // Nemo splits Exec like a shell command line; Quote=double protects the selected path.
  Guarded("Nemo action", [&] {
    // ShellQuote then string escaping, because Nemo splits Exec like a shell command; %F passes
    // the selection.
    return WriteFile(NemoActionFile(),
                     "[Nemo Action]\n"
                     "Active=true\n"
                     "Name=Open in Pixolet\n"
                     "Comment=Open the selection in Pixolet\n"
                     "Exec=" +
                         EscapeStringValue(ShellQuote(exe)) +
                         " %F\n"
                         "Icon-Name=pixolet\n"
                         "Selection=s\n"
                         "Extensions=any;\n"
                         "Quote=double\n",
                     fs::perms(0666));
  });
}

void RemoveFileManagerActions() {
  // Each removal has its own Guarded, so one failure does not stop the others.
  for (const fs::path& file : {DolphinServiceMenuFile(), NautilusScriptFile(), NemoActionFile()})
    Guarded("file-manager action", [&] { return RemoveFile(file); });
}

}  // namespace pixolet::desktop
