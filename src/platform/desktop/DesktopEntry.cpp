/*
 * Reads the [Desktop Entry] group of a desktop file into a TDesktopApp and turns its Exec line
 * into an argument vector for one file. ReadDesktopEntry undoes string escapes on single values
 * and splits list values with ListValue. ExecArguments runs the unescaped Exec through SplitExec,
 * which handles quoting and records field-code positions per word. It then substitutes the file,
 * its URI from FileUri and the entry's own fields.
 */
#include "platform/desktop/DesktopEntry.h"

#include <algorithm>
#include <fstream>

#include "platform/text/TextUtil.h"

namespace pixolet::desktop {

namespace {

// Entries are small; a larger file is not one.
constexpr std::streamsize kMaxEntryBytes = 1 << 20;

// A list value: items separated by ';' ("\;" is a semicolon inside an item).
std::vector<std::string> ListValue(std::string_view value) {
  std::vector<std::string> items;
  std::string item;
  for (size_t i = 0; i < value.size(); ++i) {
    // "\;" becomes a semicolon before the other escapes are undone, so it never splits an item;
    // empty items are dropped, so "a;b\;c;;" gives "a" and "b;c".
    if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == ';') {
      item += ';';
      ++i;
    } else if (value[i] == ';') {
      if (!item.empty()) items.push_back(UnescapeDesktopString(item));
      item.clear();
    } else {
      item += value[i];
    }
  }
  if (!item.empty()) items.push_back(UnescapeDesktopString(item));
  return items;
}

bool Contains(const std::vector<std::string>& list, std::string_view item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Characters a URI path keeps as they are.
bool Unreserved(unsigned char c) {
  // '/' is kept so the path's separators stay separators in the URI.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~' || c == '/';
}

// One argument being built: its text, where field codes go, and whether quotes made it.
struct Word {
  std::string text;
  // Recording positions lets ExecArguments splice values in without any substituted value being
  // read as a field code.
  std::vector<std::pair<size_t, char>> codes;  // position in text, code letter
  bool quoted = false;
};

// Splits an Exec value into words; nullopt for an open quote or an unknown field code.
std::optional<std::vector<Word>> SplitExec(std::string_view exec) {
  std::vector<Word> words;
  Word word;
  bool inWord = false, inQuotes = false;
  for (size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    // Inside quotes, a backslash escapes only ", `, $ and \, "%%" gives a percent sign, and any
    // other field code stays literal text.
    if (inQuotes) {
      if (c == '"') {
        inQuotes = false;
      } else if (c == '\\' && i + 1 < exec.size() &&
                 std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos) {
        word.text += exec[++i];
      } else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
        word.text += '%';
        ++i;
      } else {
        word.text += c;
      }
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\n') {
      if (inWord) words.push_back(std::move(word));
      word = Word();
      inWord = false;
      continue;
    }
    inWord = true;
    if (c == '"') {
      // A quote marks the word as quoted, so it survives as an argument even when it ends up
      // empty.
      inQuotes = word.quoted = true;
    } else if (c == '\\' && i + 1 < exec.size()) {
      word.text += exec[++i];
    } else if (c == '%') {
      // A lone percent sign at the end is rejected like an unknown code.
      if (i + 1 >= exec.size()) return std::nullopt;
      // "--file=%f" gives the text "--file=" with code f at position 7.
      const char code = exec[++i];
      if (code == '%')
        word.text += '%';
      else if (std::string_view("fFuUick").find(code) != std::string_view::npos)
        word.codes.emplace_back(word.text.size(), code);
      else if (std::string_view("dDnNvm").find(code) == std::string_view::npos)
        return std::nullopt;  // the deprecated ones go; anything else is an error
    } else {
      word.text += c;
    }
  }
  if (inQuotes) return std::nullopt;
  if (inWord) words.push_back(std::move(word));
  return words;
}

}  // namespace

std::string UnescapeDesktopString(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    // A backslash at the very end is kept as it is.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    switch (const char e = value[++i]) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:  // not a string escape: kept for the list and Exec rules
        out += '\\';
        out += e;
    }
  }
  return out;
}

std::optional<TDesktopApp> ReadDesktopEntry(const std::filesystem::path& file, std::string id) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  TDesktopApp app;
  app.id = std::move(id);
  app.file = file;
  bool inGroup = false, seenGroup = false, application = false;
  std::streamsize read = 0;
  for (std::string line; std::getline(in, line);) {
    // The count includes one byte per line break, so the limit covers the file as read up to this
    // line.
    read += static_cast<std::streamsize>(line.size()) + 1;
    if (read > kMaxEntryBytes) return std::nullopt;
    const std::string_view t = Trim(line);
    if (t.empty() || t.front() == '#') continue;
    if (t.front() == '[') {
      // Reading stops at the first group header after [Desktop Entry]; keys outside that group,
      // including any before it, are skipped below.
      if (seenGroup && inGroup) break;  // the main group is done
      inGroup = t == "[Desktop Entry]";
      seenGroup |= inGroup;
      continue;
    }
    const size_t eq = t.find('=');
    if (!inGroup || eq == std::string_view::npos) continue;
    const std::string_view key = Trim(t.substr(0, eq)), value = Trim(t.substr(eq + 1));
    if (key == "Type")
      application = value == "Application";
    else if (key == "Name")
      app.name = UnescapeDesktopString(value);
    else if (key == "Exec")
      app.exec = UnescapeDesktopString(value);
    else if (key == "Icon")
      app.icon = UnescapeDesktopString(value);
    else if (key == "Terminal")
      app.terminal = value == "true";
    else if (key == "Hidden")
      app.hidden = app.hidden || value == "true";
    else if (key == "Categories")
      app.categories = ListValue(value);
    else if (key == "MimeType")
      app.mimeTypes = ListValue(value);
  }
  if (!seenGroup) return std::nullopt;
  if (!application || app.exec.empty()) app.hidden = true;
  return app;
}

std::string FileUri(std::string_view path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    if (Unreserved(c)) {
      uri += ch;
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

std::optional<std::vector<std::string>> ExecArguments(const TDesktopApp& app,
                                                      const std::string& file) {
  const auto words = SplitExec(app.exec);
  if (!words) return std::nullopt;
  const std::string uri = FileUri(file);
  const auto valueOf = [&](char code) -> std::string {
    switch (code) {
      case 'f':
      case 'F':
        return file;
      case 'u':
      case 'U':
        return uri;
      case 'i':
        return app.icon;
      case 'c':
        return app.name;
      default:
        return app.file.string();  // 'k'
    }
  };
  std::vector<std::string> args;
  bool namesFile = false;
  for (const Word& w : *words) {
    // Any of %f %F %u %U in any word means the file is already named, so it is not appended at the
    // end.
    for (const auto& [at, code] : w.codes)
      namesFile |= std::string_view("fFuU").find(code) != std::string_view::npos;
    // A word that is one field code stands for its arguments (none, or two for the icon).
    if (w.text.empty() && w.codes.size() == 1) {
      const char code = w.codes[0].second;
      if (code == 'i') {
        if (!app.icon.empty()) args.insert(args.end(), {"--icon", app.icon});
      } else {
        args.push_back(valueOf(code));
      }
      continue;
    }
    std::string text;
    size_t from = 0;
    for (const auto& [at, code] : w.codes) {
      // Splices in the text before each code and then its value: "--file=" with code f at 7 and
      // file "/x.png" gives "--file=/x.png".
      text.append(w.text, from, at - from);
      text += valueOf(code);
      from = at;
    }
    text.append(w.text, from, std::string::npos);
    // Only deprecated codes: the word is gone, unless quotes made it an empty argument.
    if (text.empty() && !w.quoted) continue;
    args.push_back(std::move(text));
  }
  // An empty first argument means there is no program to run.
  if (args.empty() || args[0].empty()) return std::nullopt;
  if (!namesFile) args.push_back(file);
  return args;
}

bool IsEditor(const TDesktopApp& app) {
  // The viewer and player categories are checked first, so "Viewer;RasterGraphics" is not an
  // editor.
  for (const char* looker : {"Viewer", "Player"})
    if (Contains(app.categories, looker)) return false;
  for (const char* editing : {"TextEditor", "RasterGraphics", "VectorGraphics", "2DGraphics",
                              "3DGraphics", "AudioVideoEditing"})
    if (Contains(app.categories, editing)) return true;
  return false;
}

}  // namespace pixolet::desktop
