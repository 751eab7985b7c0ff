#include "platform/ini/IniFile.h"

#include <algorithm>
#include <system_error>

#include "platform/fs/FileLock.h"
#include "platform/log/Log.h"
#include "platform/paths/Paths.h"
#include "platform/text/TextUtil.h"

namespace pixolet {

IniFile::IniFile(std::filesystem::path file) : file_(std::move(file)) {}

std::vector<IniFile::Section> IniFile::parse(std::string_view text) {
  std::vector<Section> sections(1);
  while (!text.empty()) {
    size_t cut = text.find('\n');
    std::string_view raw = text.substr(0, cut);
    text.remove_prefix(cut == std::string_view::npos ? text.size() : cut + 1);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    std::string_view line = trim(raw);
    if (line.empty()) continue;
    if (line.front() == '[' && line.back() == ']') {
      sections.push_back({std::string(trim(line.substr(1, line.size() - 2))), {}});
      continue;
    }
    size_t eq = line.find('=');
    if (line.front() == ';' || eq == std::string_view::npos || trim(line.substr(0, eq)).empty()) {
      sections.back().lines.push_back({"", std::string(line)});
      continue;
    }
    sections.back().lines.push_back(
        {std::string(trim(line.substr(0, eq))), std::string(trim(line.substr(eq + 1)))});
  }
  return sections;
}

std::string IniFile::format(const std::vector<Section>& sections) {
  std::string out;
  for (const auto& s : sections) {
    if (!s.name.empty()) {
      if (!out.empty()) out += '\n';
      out += '[' + s.name + "]\n";
    }
    for (const auto& l : s.lines) {
      if (l.key.empty())
        out += l.value + '\n';
      else
        out += l.key + '=' + l.value + '\n';
    }
  }
  return out;
}

IniFile::Section* IniFile::findSection(std::string_view name) {
  for (auto& s : sections_)
    if (!s.name.empty() && equalsIgnoreCase(s.name, name)) return &s;
  return nullptr;
}

void IniFile::refreshForRead() {
  try {
    std::error_code ec;
    std::unique_ptr<FileLock> lock;
    if (std::filesystem::exists(file_.path().parent_path(), ec))
      lock = std::make_unique<FileLock>(file_.path(), FileLock::Mode::Shared);
    file_.refresh([this](std::optional<std::string> t) { sections_ = parse(t ? *t : ""); });
  } catch (const std::system_error& e) {
    logLine(std::string("cannot read ") + file_.path().string() + ": " + e.what());
  }
}

std::optional<std::string> IniFile::read(std::string_view section, std::string_view key) {
  std::lock_guard guard(mutex_);
  refreshForRead();
  if (Section* s = findSection(section))
    for (const auto& l : s->lines)
      if (!l.key.empty() && equalsIgnoreCase(l.key, key)) return l.value;
  return std::nullopt;
}

bool IniFile::sectionExists(std::string_view section) {
  std::lock_guard guard(mutex_);
  refreshForRead();
  return findSection(section) != nullptr;
}

void IniFile::write(std::string_view section, std::string_view key, std::string_view value) {
  std::lock_guard guard(mutex_);
  paths::ensureDir(file_.path().parent_path());
  FileLock lock(file_.path(), FileLock::Mode::Exclusive);
  file_.refresh([this](std::optional<std::string> t) { sections_ = parse(t ? *t : ""); });
  // A value is one line: line breaks would split it into stray lines.
  std::string v(value);
  std::replace(v.begin(), v.end(), '\n', ' ');
  std::replace(v.begin(), v.end(), '\r', ' ');
  Section* s = findSection(section);
  if (!s) {
    sections_.push_back({std::string(section), {}});
    s = &sections_.back();
  }
  auto it = std::find_if(s->lines.begin(), s->lines.end(), [&](const Line& l) {
    return !l.key.empty() && equalsIgnoreCase(l.key, key);
  });
  if (it != s->lines.end())
    it->value = v;
  else
    s->lines.push_back({std::string(key), v});
  try {
    file_.write(format(sections_));
  } catch (...) {
    file_.invalidate();
    throw;
  }
}

void IniFile::eraseSection(std::string_view section) {
  std::lock_guard guard(mutex_);
  paths::ensureDir(file_.path().parent_path());
  FileLock lock(file_.path(), FileLock::Mode::Exclusive);
  file_.refresh([this](std::optional<std::string> t) { sections_ = parse(t ? *t : ""); });
  auto it = std::find_if(sections_.begin(), sections_.end(), [&](const Section& s) {
    return !s.name.empty() && equalsIgnoreCase(s.name, section);
  });
  if (it == sections_.end()) return;
  sections_.erase(it);
  file_.write(format(sections_));
}

}  // namespace pixolet
