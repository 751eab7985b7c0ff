#pragma once
// The folder history of the main window: visited folders in order and the current index. A new
// folder is always appended at the end (entries after the current one are kept); Prev and Next
// only move the index. Plain data, no Qt.

#include <string>
#include <vector>

namespace pixolet {

class TFolderHistory {
 public:
  // Appends the folder and makes it current.
  void Record(const std::string& folder) {
    entries_.push_back(folder);
    index_ = static_cast<int>(entries_.size()) - 1;
  }
  // The folder at the index; empty while there is none.
  std::string Current() const { return entries_.empty() ? std::string() : entries_[index_]; }
  bool CanPrev() const { return index_ > 0; }
  bool CanNext() const { return index_ < static_cast<int>(entries_.size()) - 1; }
  // Moves one step and returns the folder there; empty when there is no step to take.
  std::string Prev() { return CanPrev() ? entries_[--index_] : std::string(); }
  std::string Next() { return CanNext() ? entries_[++index_] : std::string(); }

  const std::vector<std::string>& Entries() const { return entries_; }
  int Index() const { return index_; }

 private:
  std::vector<std::string> entries_;
  int index_ = 0;
};

}  // namespace pixolet
