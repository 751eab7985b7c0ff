#pragma once
// The tools that work on a set of files (contact sheet, conversion, HTML album, file list,
// printing, slideshow) as action objects in one process-wide registry. The Tools menu, the
// toolbar's Print and Slideshow buttons and the file basket's list are built from it; each runs
// a tool by handing the registry an action index and a list of full file names. The index of an
// action is its identity everywhere (menu item and button tags, the basket's positions).
//
// The main window creates the one registry before it registers the actions and destroys it at
// the end; the registry owns its actions. User-interface thread only. No Qt.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pixolet {

class TActionItem {
 public:
  TActionItem(std::string caption, int32_t imageIndex, uint32_t kinds, std::string hint = {},
              std::string iconName = {});
  virtual ~TActionItem() = default;
  TActionItem(const TActionItem&) = delete;
  TActionItem& operator=(const TActionItem&) = delete;

  std::string Caption;   // user-visible name, "&" taken literally
  int32_t ImageIndex;    // the glyph's index in the menu image list
  uint32_t Kinds;        // file-kind bits (TFileKind) of the files offered to the action
  std::string Hint;      // tool tip and status text
  std::string IconName;  // freedesktop icon name of the glyph

  // Runs the tool on full file names; the base does nothing.
  virtual void Execute(const std::vector<std::string>& files);
  // Whether the tool exists yet: an action that is not built stays in the menus, disabled.
  virtual bool Built() const { return false; }
};

class TActionManager {
 public:
  TActionManager();
  ~TActionManager();
  TActionManager(const TActionManager&) = delete;
  TActionManager& operator=(const TActionManager&) = delete;

  // The registry the main window made, nullptr before and after it.
  static TActionManager* Instance();

  // Appends one new object of the class; returns its index (0-based).
  template <class TAction>
  int Register() {
    return Register(std::make_unique<TAction>());
  }
  int Register(std::unique_ptr<TActionItem> action);

  int Count() const { return static_cast<int>(items_.size()); }
  // Throws std::out_of_range for an index outside 0..Count() - 1.
  TActionItem& Item(int index) const;
  // Runs the action with the files; an index of -1 or beyond the list does nothing.
  void Execute(int index, const std::vector<std::string>& files) const;

 private:
  std::vector<std::unique_ptr<TActionItem>> items_;
};

}  // namespace pixolet
