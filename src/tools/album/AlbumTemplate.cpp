#include "tools/album/AlbumTemplate.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "platform/ini/IniFile.h"
#include "platform/paths/Paths.h"

namespace pixolet {

namespace fs = std::filesystem;

namespace {

// The lines of a page file, each preceded by a line break (so the text begins with one and has
// none at its end).
std::string ReadPageText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot open template file " + file.string());
  std::string text, line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    text += "\n" + line;
  }
  return text;
}

}  // namespace

TAlbumTemplate LoadAlbumTemplate(const fs::path& folder, const std::string& name) {
  TAlbumTemplate t;
  IniFile ini(folder / (name + ".fat"));
  const auto read = [&](const char* section, const std::string& key) {
    return ini.Read(section, key).value_or(std::string());
  };
  int count = 0;
  try {
    count = std::stoi(read("Index", "Column"));
  } catch (const std::exception&) {
    count = 0;
  }
  // A hand-made file can claim any number; the fragments present are what counts.
  count = std::clamp(count, 0, 1000);
  for (int i = 0; i < count; ++i) t.Cells.push_back(read("Index", "Column" + std::to_string(i)));
  t.NextOn = read("Page", "NextOn");
  t.NextOff = read("Page", "NextOff");
  t.PrevOn = read("Page", "PrevOn");
  t.PrevOff = read("Page", "PrevOff");
  t.IndexText = ReadPageText(folder / (name + "-index.html"));
  t.PageText = ReadPageText(folder / (name + "-page.html"));
  return t;
}

std::vector<std::string> ListAlbumTemplates(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".fat") names.push_back(it->path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

fs::path AlbumTemplatesDir() {
  return paths::Resource("Templates");
}

}  // namespace pixolet
