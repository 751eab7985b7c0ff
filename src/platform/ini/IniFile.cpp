/*
 * Keeps an INI file's sections in memory as parsed lines and writes them back whole. Every public
 * call takes mutex_, then the file lock, then lets file_ reload sections_ through Parse before
 * looking anything up; writes change sections_ and hand Format's text to file_. A Parse and Format
 * round trip loses whitespace around names, keys and values, and blank lines, which come back only
 * before section headers.
 */
#include "platform/ini/IniFile.h"

#include <algorithm>
#include <system_error>

#include "platform/fs/FileLock.h"
#include "platform/log/Log.h"
#include "platform/paths/Paths.h"
#include "platform/text/TextUtil.h"

namespace pixolet {

IniFile::IniFile(std::filesystem::path file) : file_(std::move(file)) {}

std::vector<IniFile::Section> IniFile::Parse(std::string_view text) {
  // Starts with one unnamed section so lines above the first header have a home; Format writes no
  // header for it.
  std::vector<Section> sections(1);
  while (!text.empty()) {
    size_t cut = text.find('\n');
    std::string_view raw = text.substr(0, cut);
    text.remove_prefix(cut == std::string_view::npos ? text.size() : cut + 1);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    std::string_view line = Trim(raw);
    if (line.empty()) continue;
    // A header opens a new section even when its name repeats; FindSection then only ever finds
    // the first one.
    if (line.front() == '[' && line.back() == ']') {
      sections.push_back({std::string(Trim(line.substr(1, line.size() - 2))), {}});
      continue;
    }
    size_t eq = line.find('=');
    // Comments, text without '=', and lines like "=x" keep their whole trimmed text as the value
    // of a keyless line.
    if (line.front() == ';' || eq == std::string_view::npos || Trim(line.substr(0, eq)).empty()) {
      sections.back().lines.push_back({"", std::string(line)});
      continue;
    }
    // Splits at the first '=', so "Key = a=b" gives key "Key" and value "a=b".
    sections.back().lines.push_back(
        {std::string(Trim(line.substr(0, eq))), std::string(Trim(line.substr(eq + 1)))});
  }
  return sections;
}

std::string IniFile::Format(const std::vector<Section>& sections) {
  std::string out;
  for (const auto& s : sections) {
    if (!s.name.empty()) {
      // A blank line separates sections, but none goes before the first header of the output.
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

IniFile::Section* IniFile::FindSection(std::string_view name) {
  for (auto& s : sections_)
    if (!s.name.empty() && EqualsIgnoreCase(s.name, name)) return &s;
  return nullptr;
}

void IniFile::RefreshForRead() {
  try {
    std::error_code ec;
    std::unique_ptr<FileLock> lock;
    // The shared lock is taken only when the folder exists, so a read never creates it; without
    // the folder the file is read unlocked.
    if (std::filesystem::exists(file_.Path().parent_path(), ec))
      lock = std::make_unique<FileLock>(file_.Path(), FileLock::Mode::Shared);
    file_.Refresh([this](std::optional<std::string> t) { sections_ = Parse(t ? *t : ""); });
  } catch (const std::system_error& e) {
    LogLine(std::string("cannot read ") + file_.Path().string() + ": " + e.what());
  }
}

std::optional<std::string> IniFile::Read(std::string_view section, std::string_view key) {
  std::lock_guard guard(mutex_);
  RefreshForRead();
  if (Section* s = FindSection(section))
    for (const auto& l : s->lines)
      if (!l.key.empty() && EqualsIgnoreCase(l.key, key)) return l.value;
  return std::nullopt;
}

bool IniFile::SectionExists(std::string_view section) {
  std::lock_guard guard(mutex_);
  RefreshForRead();
  return FindSection(section) != nullptr;
}

void IniFile::Write(std::string_view section, std::string_view key, std::string_view value) {
  std::lock_guard guard(mutex_);
  paths::EnsureDir(file_.Path().parent_path());
  // Reloading under the exclusive lock, before the change, keeps edits another process made since
  // the last read.
  FileLock lock(file_.Path(), FileLock::Mode::Exclusive);
  file_.Refresh([this](std::optional<std::string> t) { sections_ = Parse(t ? *t : ""); });
  // A value is one line: line breaks would split it into stray lines.
  std::string v(value);
  std::replace(v.begin(), v.end(), '\n', ' ');
  std::replace(v.begin(), v.end(), '\r', ' ');
  Section* s = FindSection(section);
  if (!s) {
    sections_.push_back({std::string(section), {}});
    s = &sections_.back();
  }
  auto it = std::find_if(s->lines.begin(), s->lines.end(), [&](const Line& l) {
    return !l.key.empty() && EqualsIgnoreCase(l.key, key);
  });
  // A key matched without regard to case keeps its old spelling; only the value changes.
  if (it != s->lines.end())
    it->value = v;
  else
    s->lines.push_back({std::string(key), v});
  try {
    file_.Write(Format(sections_));
  } catch (...) {
    file_.Invalidate();
    throw;
  }
}

void IniFile::EraseSection(std::string_view section) {
  std::lock_guard guard(mutex_);
  paths::EnsureDir(file_.Path().parent_path());
  FileLock lock(file_.Path(), FileLock::Mode::Exclusive);
  file_.Refresh([this](std::optional<std::string> t) { sections_ = Parse(t ? *t : ""); });
  auto it = std::find_if(sections_.begin(), sections_.end(), [&](const Section& s) {
    return !s.name.empty() && EqualsIgnoreCase(s.name, section);
  });
  if (it == sections_.end()) return;
  sections_.erase(it);
  file_.Write(Format(sections_));
}

}  // namespace pixolet
