#pragma once
// An INI file ("[Section]" and "Key=Value" lines) that every write reaches at once.
//
// Section and key names compare without regard to ASCII case. Sections and keys keep their file
// order; new ones are appended. Lines that are neither (comments, stray text) are kept as they
// are. Each write reloads the file under an exclusive lock if another process replaced it, then
// replaces it atomically and durably. Reads never throw (an unreadable file reads as empty and
// is logged); writes throw std::system_error when the file cannot be written.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/SharedTextFile.h"

namespace pixolet {

class IniFile {
 public:
  explicit IniFile(std::filesystem::path file);

  const std::filesystem::path& Path() const { return file_.Path(); }

  std::optional<std::string> Read(std::string_view section, std::string_view key);
  void Write(std::string_view section, std::string_view key, std::string_view value);
  bool SectionExists(std::string_view section);
  void EraseSection(std::string_view section);

  // Parsing and formatting on their own, for tests and the fuzz target.
  struct Line {
    std::string key;  // empty for a kept comment or stray line
    std::string value;
  };
  struct Section {
    std::string name;  // empty for the lines before the first section
    std::vector<Line> lines;
  };
  static std::vector<Section> Parse(std::string_view text);
  static std::string Format(const std::vector<Section>& sections);

 private:
  void RefreshForRead();
  Section* FindSection(std::string_view name);

  SharedTextFile file_;
  std::vector<Section> sections_;
  std::mutex mutex_;
};

}  // namespace pixolet
