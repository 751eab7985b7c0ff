/*
 * Converts lists of local file paths to and from the clipboard formats of desktop file managers.
 * Encoding writes all three formats at once. Decoding splits the bytes into lines, skips comments
 * and blanks, and keeps the file URIs that PathOfFileUri turns into paths, preferring the GNOME
 * list over the URI list.
 */
#include "platform/clipboard/ClipboardFiles.h"

#include "platform/fileops/PercentEncoding.h"

namespace pixolet {

namespace {

// Lines split at LF, each without its CR.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The loop runs while start <= size, so the result always has at least one line: "" gives one
  // empty line, and "a\nb\n" gives "a", "b" and "".
  while (start <= bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> LocalPaths(const std::vector<std::string>& lines, size_t first) {
  std::vector<std::string> paths;
  for (size_t i = first; i < lines.size(); ++i) {
    if (lines[i].empty() || lines[i][0] == '#') continue;
    if (auto path = PathOfFileUri(lines[i])) paths.push_back(std::move(*path));
  }
  return paths;
}

}  // namespace

std::string EncodeUriList(const std::vector<std::string>& paths) {
  std::string out;
  for (const auto& p : paths) out += FileUriOfPath(p) + "\r\n";
  return out;
}

std::string EncodeGnomeCopiedFiles(const TClipboardFiles& files) {
  std::string out = files.IsCut ? "cut" : "copy";
  for (const auto& p : files.Paths) out += "\n" + FileUriOfPath(p);
  return out;
}

std::map<std::string, std::string> EncodeClipboardFiles(const TClipboardFiles& files) {
  return {{kUriListMime, EncodeUriList(files.Paths)},
          {kGnomeCopiedFilesMime, EncodeGnomeCopiedFiles(files)},
          {kKdeCutSelectionMime, files.IsCut ? "1" : "0"}};
}

std::vector<std::string> DecodeUriList(const std::string& bytes) {
  return LocalPaths(Lines(bytes), 0);
}

std::optional<TClipboardFiles> DecodeGnomeCopiedFiles(const std::string& bytes) {
  const auto lines = Lines(bytes);
  // lines[0] always exists, since Lines returns at least one line even for empty bytes.
  if (lines[0] != "copy" && lines[0] != "cut") return std::nullopt;
  return TClipboardFiles{LocalPaths(lines, 1), lines[0] == "cut"};
}

std::optional<TClipboardFiles> DecodeClipboardFiles(
    const std::map<std::string, std::string>& formats) {
  if (auto gnome = formats.find(kGnomeCopiedFilesMime); gnome != formats.end()) {
    auto files = DecodeGnomeCopiedFiles(gnome->second);
    // A GNOME list with no local file falls through to the URI list instead of ending the search.
    if (files && !files->Paths.empty()) return files;
  }
  auto uris = formats.find(kUriListMime);
  if (uris == formats.end()) return std::nullopt;
  TClipboardFiles files{DecodeUriList(uris->second), false};
  if (files.Paths.empty()) return std::nullopt;
  auto kde = formats.find(kKdeCutSelectionMime);
  // Without the KDE marker, or with any value but "1", the list counts as copied.
  files.IsCut = kde != formats.end() && kde->second == "1";
  return files;
}

}  // namespace pixolet
