/*
 * Finds which installed applications open a MIME type, following the freedesktop lookup.
 * BuildIndex reads aliases, subclasses and globs2 from every data folder, the mimeapps.list files
 * of the config and applications folders, and each applications folder's desktop entries into one
 * Index, storing every type canonical. IndexCache holds the index under a mutex and rebuilds it
 * when the environment's layout or any stamped file or folder changed. ApplicationIds walks the
 * sources in precedence order, first for a default and then for added and listed applications;
 * ApplicationsFor repeats this over the type's parents, and DesktopVerbsForExtension picks open
 * and edit applications other than this program.
 */
#include "platform/desktop/MimeApps.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "platform/desktop/DesktopExport.h"
#include "platform/desktop/ProcessRunner.h"
#include "platform/paths/Paths.h"
#include "platform/text/TextUtil.h"

namespace pixolet::desktop {

namespace fs = std::filesystem;

namespace {

// Bounds on what a folder of entries or a chain of parent types may cost.
constexpr size_t kMaxEntriesPerFolder = 20000;
constexpr int kMaxFolderDepth = 8;
constexpr size_t kMaxParentTypes = 16;

using IdList = std::vector<std::string>;

// One mimeapps.list, by canonical type.
struct MimeList {
  // Keys are lowercased when read and made canonical when the index is built; the lists keep file
  // order.
  std::map<std::string, IdList> defaults, added, removed;
};

// A source of associations: a mimeapps.list, or the entries of one applications folder.
struct Source {
  // The order of Index::sources is precedence order; `folder` indexes idsByFolder and is only
  // meaningful when `list` is null.
  std::unique_ptr<MimeList> list;  // null: the entries of folder
  size_t folder = 0;
};

struct Glob {
  int weight;
  std::string type;
};

struct Index {
  std::vector<Source> sources;
  std::map<std::string, TDesktopApp> apps;  // by id; the first folder's entry wins
  std::vector<IdList> idsByFolder;          // the ids whose entry comes from each folder
  std::map<std::string, std::string> aliases;
  std::map<std::string, IdList> parents;
  // globs is keyed by the lowercased extension and caseGlobs by the extension as written; each
  // list is sorted heaviest first.
  std::map<std::string, std::vector<Glob>> globs, caseGlobs;  // by ".ext"
};

// What the files and folders were when the index was read: a change in any means read again.
struct Stamp {
  std::string path;
  bool exists = false;
  long long mtimeNs = 0, ino = 0, size = 0;
  // A missing path gives an all-zero stamp, so a file that appears later compares unequal and
  // forces a rebuild.
  bool operator==(const Stamp&) const = default;
};

Stamp StampOf(const fs::path& p) {
  Stamp s;
  s.path = p.string();
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return s;
  s.exists = true;
  // Whole nanoseconds, so two edits within the same second still differ.
  s.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  s.ino = static_cast<long long>(st.st_ino);
  s.size = static_cast<long long>(st.st_size);
  return s;
}

// An unset or empty variable uses the fallback; relative entries are dropped, e.g.
// "rel:/opt/share" gives only /opt/share.
std::vector<fs::path> EnvDirs(const char* var, const char* fallback) {
  const char* value = std::getenv(var);
  std::vector<fs::path> dirs;
  for (std::string_view d : SplitNonEmpty(value && *value ? value : fallback, ':'))
    if (d.front() == '/') dirs.emplace_back(d);
  return dirs;
}

// The folders of the lookup, in order of precedence.
struct Layout {
  std::vector<fs::path> configDirs;  // XDG_CONFIG_HOME, XDG_CONFIG_DIRS
  std::vector<fs::path> dataDirs;    // XDG_DATA_HOME, XDG_DATA_DIRS
  std::vector<std::string> desktops;

  // The home folders come first, so the user's own files win.
  static Layout FromEnvironment() {
    Layout l;
    l.configDirs.push_back(paths::XdgConfigHome());
    for (auto& d : EnvDirs("XDG_CONFIG_DIRS", "/etc/xdg")) l.configDirs.push_back(d);
    l.dataDirs.push_back(paths::XdgDataHome());
    for (auto& d : EnvDirs("XDG_DATA_DIRS", "/usr/local/share:/usr/share")) l.dataDirs.push_back(d);
    const char* current = std::getenv("XDG_CURRENT_DESKTOP");
    // Lowercased, so "KDE:GNOME" looks for kde-mimeapps.list and then gnome-mimeapps.list.
    for (std::string_view d : SplitNonEmpty(current ? current : "", ':'))
      l.desktops.push_back(AsciiLower(d));
    return l;
  }
  // The mimeapps.list files of a folder, the desktop-specific ones first.
  std::vector<fs::path> ListsIn(const fs::path& dir) const {
    std::vector<fs::path> files;
    for (const auto& d : desktops) files.push_back(dir / (d + "-mimeapps.list"));
    files.push_back(dir / "mimeapps.list");
    return files;
  }
  bool operator==(const Layout&) const = default;
};

// Trims and lowercases before the alias lookup; only one alias step is taken.
std::string Canonical(const Index& index, std::string_view mime) {
  std::string m = AsciiLower(Trim(mime));
  const auto alias = index.aliases.find(m);
  return alias == index.aliases.end() ? m : alias->second;
}

// Null when the file cannot be opened. Lines of unknown groups are ignored, a repeated key appends
// its ids, and blank ids are dropped.
std::unique_ptr<MimeList> ReadMimeList(const fs::path& file) {
  std::ifstream in(file);
  if (!in) return nullptr;
  auto list = std::make_unique<MimeList>();
  std::map<std::string, IdList>* group = nullptr;
  for (std::string line; std::getline(in, line);) {
    const std::string_view t = Trim(line);
    if (t.empty() || t.front() == '#') continue;
    if (t.front() == '[') {
      group = t == "[Default Applications]"   ? &list->defaults
              : t == "[Added Associations]"   ? &list->added
              : t == "[Removed Associations]" ? &list->removed
                                              : nullptr;
      continue;
    }
    const size_t eq = t.find('=');
    if (!group || eq == std::string_view::npos) continue;
    IdList& ids = (*group)[AsciiLower(Trim(t.substr(0, eq)))];
    for (std::string_view id : SplitNonEmpty(t.substr(eq + 1), ';'))
      if (!Trim(id).empty()) ids.emplace_back(Trim(id));
  }
  return list;
}

// Pairs of words per line ("alias canonical", "type parent").
template <typename Each>
void ReadPairs(const fs::path& file, Each each) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const auto words = SplitNonEmpty(line, ' ');
    if (words.size() == 2 && words[0].front() != '#')
      each(AsciiLower(words[0]), AsciiLower(words[1]));
  }
}

// "weight:type:glob[:flags]"; only plain "*.ext" globs, the ones an extension can match.
void ReadGlobs(const fs::path& file, Index& index) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string_view> f;
    std::string_view rest = line;
    for (size_t colon; f.size() < 2 && (colon = rest.find(':')) != std::string_view::npos;) {
      f.push_back(rest.substr(0, colon));
      rest.remove_prefix(colon + 1);
    }
    const size_t flagsAt = rest.find(':');
    const std::string_view glob = rest.substr(0, flagsAt);
    const bool caseSensitive = flagsAt != std::string_view::npos &&
                               rest.substr(flagsAt + 1).find("cs") != std::string_view::npos;
    // Fewer than three characters would be "*." with no extension; a wildcard after the first
    // character rules out a plain extension.
    if (f.size() != 2 || glob.size() < 3 || glob.substr(0, 2) != "*." ||
        glob.find_first_of("*?[", 1) != std::string_view::npos)
      continue;
    const auto weight = ParseInt32(f[0]);
    if (!weight) continue;
    const std::string ext(glob.substr(1));
    if (caseSensitive)
      index.caseGlobs[ext].push_back({*weight, AsciiLower(f[1])});
    else
      index.globs[AsciiLower(ext)].push_back({*weight, AsciiLower(f[1])});
  }
}

// The desktop entries below one applications folder, by id.
std::map<std::string, fs::path> EntriesIn(const fs::path& apps, std::vector<Stamp>& stamps) {
  std::map<std::string, fs::path> found;
  std::error_code ec;
  if (!fs::is_directory(apps, ec)) return found;
  fs::recursive_directory_iterator it(apps, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec)) {
      // Folders at the depth limit are stamped but not entered.
      if (it.depth() >= kMaxFolderDepth) it.disable_recursion_pending();
      stamps.push_back(StampOf(it->path()));
      continue;
    }
    if (it->path().extension() != ".desktop" || !it->is_regular_file(ec)) continue;
    std::string id = it->path().lexically_relative(apps).string();
    std::replace(id.begin(), id.end(), '/', '-');
    found.emplace(std::move(id), it->path());
    if (found.size() >= kMaxEntriesPerFolder) break;
  }
  return found;
}

std::unique_ptr<Index> BuildIndex(const Layout& layout, std::vector<Stamp>& stamps) {
  auto index = std::make_unique<Index>();
  // Types first: the entries' and lists' types are stored canonical.
  for (auto dir = layout.dataDirs.rbegin(); dir != layout.dataDirs.rend(); ++dir) {
    for (const char* name : {"aliases", "subclasses", "globs2"})
      stamps.push_back(StampOf(*dir / "mime" / name));
    ReadPairs(*dir / "mime" / "aliases",
              [&](std::string alias, std::string canonical) { index->aliases[alias] = canonical; });
  }
  for (const fs::path& dir : layout.dataDirs) {
    // Subclasses and globs are read in precedence order after every alias is known, so both sides
    // are canonical; duplicate parents are dropped.
    ReadPairs(dir / "mime" / "subclasses", [&](const std::string& type, const std::string& parent) {
      IdList& list = index->parents[Canonical(*index, type)];
      const std::string p = Canonical(*index, parent);
      if (std::find(list.begin(), list.end(), p) == list.end()) list.push_back(p);
    });
    ReadGlobs(dir / "mime" / "globs2", *index);
  }
  // The sort is stable, so among equal weights the globs of higher precedence folders stay first.
  for (auto* globs : {&index->globs, &index->caseGlobs})
    for (auto& [ext, list] : *globs)
      std::stable_sort(list.begin(), list.end(),
                       [](const Glob& a, const Glob& b) { return a.weight > b.weight; });

  auto addList = [&](const fs::path& file) {
    // Stamped even when missing, so creating the file later forces a rebuild.
    stamps.push_back(StampOf(file));
    if (auto list = ReadMimeList(file)) {
      auto canonical = std::make_unique<MimeList>();
      for (auto [from, to] : {std::pair{&list->defaults, &canonical->defaults},
                              std::pair{&list->added, &canonical->added},
                              std::pair{&list->removed, &canonical->removed}})
        for (auto& [mime, ids] : *from) {
          // Keys that are aliases of the same type merge into one list.
          IdList& into = (*to)[Canonical(*index, mime)];
          into.insert(into.end(), ids.begin(), ids.end());
        }
      // Config lists come first; then each data folder adds its own lists followed by its entries.
      index->sources.push_back({std::move(canonical), 0});
    }
  };
  for (const fs::path& dir : layout.configDirs)
    for (const fs::path& file : layout.ListsIn(dir)) addList(file);
  index->idsByFolder.resize(layout.dataDirs.size());
  for (size_t i = 0; i < layout.dataDirs.size(); ++i) {
    const fs::path apps = layout.dataDirs[i] / "applications";
    for (const fs::path& file : layout.ListsIn(apps)) addList(file);
    stamps.push_back(StampOf(apps));
    for (auto& [id, file] : EntriesIn(apps, stamps)) {
      // The data folders run in precedence order, so the first folder's entry for an id wins.
      if (index->apps.count(id)) continue;  // a folder of higher precedence has it
      auto app = ReadDesktopEntry(file, id);
      if (!app) continue;
      for (std::string& m : app->mimeTypes) m = Canonical(*index, m);
      index->apps.emplace(id, std::move(*app));
      index->idsByFolder[i].push_back(id);
    }
    index->sources.push_back({nullptr, i});
  }
  return index;
}

// The index of the current environment, read again when anything it came from changed.
class IndexCache {
 public:
  // Rebuilds on first use, on a layout change or on any stamp change. `use` runs under the lock,
  // so it must return its result by value and keep no reference to the index.
  template <typename Use>
  auto With(Use use) {
    std::lock_guard lock(mutex_);
    const Layout layout = Layout::FromEnvironment();
    if (!index_ || layout != layout_ || !Unchanged()) {
      stamps_.clear();
      index_ = BuildIndex(layout, stamps_);
      layout_ = layout;
    }
    return use(static_cast<const Index&>(*index_));
  }

 private:
  // Stats every stamped path on each call.
  bool Unchanged() const {
    return std::all_of(stamps_.begin(), stamps_.end(),
                       [](const Stamp& s) { return StampOf(s.path) == s; });
  }

  std::mutex mutex_;
  std::unique_ptr<Index> index_;
  Layout layout_;
  std::vector<Stamp> stamps_;
};

IndexCache& Cache() {
  static IndexCache cache;
  return cache;
}

// The program an entry runs, as found in PATH.
std::optional<fs::path> ProgramOf(const TDesktopApp& app) {
  const auto args = ExecArguments(app, "");
  return args ? process::FindProgram(args->front()) : std::nullopt;
}

// Hidden entries and entries whose program is not on PATH do not count.
bool Installed(const Index& index, const std::string& id) {
  const auto it = index.apps.find(id);
  return it != index.apps.end() && !it->second.hidden && ProgramOf(it->second);
}

// The applications of one canonical type, most preferred first.
IdList ApplicationIds(const Index& index, const std::string& type) {
  IdList ids;
  const auto add = [&](const std::string& id) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end() && Installed(index, id))
      ids.push_back(id);
  };
  std::set<std::string> removed;
  const auto isRemoved = [&](const std::string& id) { return removed.count(id) > 0; };
  const auto removedBy = [&](const MimeList& list) {
    if (auto r = list.removed.find(type); r != list.removed.end())
      removed.insert(r->second.begin(), r->second.end());
  };
  // The default: a removal in the same or a higher source makes an application no default.
  for (const Source& s : index.sources) {
    if (!s.list) continue;
    removedBy(*s.list);
    if (auto d = s.list->defaults.find(type); d != s.list->defaults.end())
      for (const std::string& id : d->second)
        if (ids.empty() && !isRemoved(id)) add(id);
    if (!ids.empty()) break;
  }
  // For the second pass, a list's removals apply only to the sources after it; its own added ids
  // are checked before its removals are taken in.
  removed.clear();
  for (const Source& s : index.sources) {
    if (s.list) {
      if (auto a = s.list->added.find(type); a != s.list->added.end())
        for (const std::string& id : a->second)
          if (!isRemoved(id)) add(id);
      removedBy(*s.list);
      continue;
    }
    for (const std::string& id : index.idsByFolder[s.folder]) {
      const TDesktopApp& app = index.apps.at(id);
      if (!isRemoved(id) &&
          std::find(app.mimeTypes.begin(), app.mimeTypes.end(), type) != app.mimeTypes.end())
        add(id);
    }
  }
  return ids;
}

// The type and its parents, nearest first; every type's last resort is no help to open a file.
IdList TypeAndParents(const Index& index, std::string_view mime) {
  IdList types{Canonical(index, mime)};
  for (size_t i = 0; i < types.size() && types.size() < kMaxParentTypes; ++i) {
    const auto p = index.parents.find(types[i]);
    if (p == index.parents.end()) continue;
    for (const std::string& parent : p->second)
      if (parent != "application/octet-stream" &&
          std::find(types.begin(), types.end(), parent) == types.end())
        types.push_back(parent);
  }
  return types;
}

// Our own ids, or any entry whose program resolves to this executable's file.
bool IsOwn(const TDesktopApp& app) {
  if (app.id == kDesktopId || app.id == kBrowseDesktopId) return true;
  const auto program = ProgramOf(app);
  std::error_code ec;
  return program && fs::equivalent(*program, paths::ExecutablePath(), ec);
}

}  // namespace

// Applications of nearer types come first, and each id appears once.
std::vector<TDesktopApp> ApplicationsFor(std::string_view mime) {
  return Cache().With([&](const Index& index) {
    std::vector<TDesktopApp> apps;
    IdList seen;
    for (const std::string& type : TypeAndParents(index, mime))
      for (const std::string& id : ApplicationIds(index, type))
        if (std::find(seen.begin(), seen.end(), id) == seen.end()) {
          seen.push_back(id);
          apps.push_back(index.apps.at(id));
        }
    return apps;
  });
}

// Case-sensitive globs use the extension as given, then case-insensitive ones use it lowercased;
// the built-in table adds any type still missing.
std::vector<std::string> MimeTypesOfExtension(std::string_view ext) {
  std::vector<std::string> types = Cache().With([&](const Index& index) {
    std::vector<std::string> found;
    for (const auto& [globs, key] :
         {std::pair{&index.caseGlobs, std::string(ext)}, std::pair{&index.globs, AsciiLower(ext)}})
      if (auto g = globs->find(key); g != globs->end())
        for (const Glob& glob : g->second)
          if (std::find(found.begin(), found.end(), glob.type) == found.end())
            found.push_back(glob.type);
    return found;
  });
  for (std::string_view m : MimeTypesOf(ext))
    if (std::find(types.begin(), types.end(), m) == types.end()) types.emplace_back(m);
  return types;
}

// Terminal and own applications are skipped but still marked seen; the first editor becomes `edit`
// and the first remaining application becomes `open`.
TDesktopVerbs DesktopVerbsForExtension(std::string_view ext) {
  TDesktopVerbs verbs;
  std::vector<std::string> seen;
  for (const std::string& mime : MimeTypesOfExtension(ext)) {
    for (TDesktopApp& app : ApplicationsFor(mime)) {
      if (std::find(seen.begin(), seen.end(), app.id) != seen.end()) continue;
      seen.push_back(app.id);
      if (app.terminal || IsOwn(app)) continue;
      if (!verbs.edit && IsEditor(app)) verbs.edit = app;
      // `edit` takes its copy in the line above before `app` is moved here.
      if (!verbs.open) verbs.open = std::move(app);
    }
  }
  return verbs;
}

// False when Exec cannot be expanded; otherwise the first argument is the program and the rest its
// arguments.
bool LaunchApplication(const TDesktopApp& app, const std::string& file) {
  const auto args = ExecArguments(app, file);
  if (!args) return false;
  return process::StartDetached(args->front(), {args->begin() + 1, args->end()});
}

}  // namespace pixolet::desktop
