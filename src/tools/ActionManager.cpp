/*
 * Keeps an ordered list of owned actions addressed by their registration index. Instance returns
 * the most recently constructed manager.
 */
#include "tools/ActionManager.h"

#include <stdexcept>

namespace pixolet {

namespace {
TActionManager* gInstance = nullptr;
}  // namespace

TActionItem::TActionItem(std::string caption, int32_t imageIndex, uint32_t kinds, std::string hint,
                         std::string iconName)
    : Caption(std::move(caption)),
      ImageIndex(imageIndex),
      Kinds(kinds),
      Hint(std::move(hint)),
      IconName(std::move(iconName)) {}

void TActionItem::Execute(const std::vector<std::string>&) {}

TActionManager::TActionManager() {
  // A later manager replaces the earlier one as the instance.
  gInstance = this;
}

TActionManager::~TActionManager() {
  // Clears the pointer only if no later manager has taken it over.
  if (gInstance == this) gInstance = nullptr;
}

TActionManager* TActionManager::Instance() {
  return gInstance;
}

int TActionManager::Register(std::unique_ptr<TActionItem> action) {
  items_.push_back(std::move(action));
  // Indices are positions in the list, starting at 0.
  return Count() - 1;
}

TActionItem& TActionManager::Item(int index) const {
  if (index < 0 || index >= Count()) throw std::out_of_range("action index");
  return *items_[static_cast<size_t>(index)];
}

void TActionManager::Execute(int index, const std::vector<std::string>& files) const {
  // An index out of range is ignored here, whereas Item throws std::out_of_range.
  if (index < 0 || index >= Count()) return;
  items_[static_cast<size_t>(index)]->Execute(files);
}

}  // namespace pixolet
