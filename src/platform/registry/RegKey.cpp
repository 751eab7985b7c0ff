/*
 * Navigates and edits the key tree. Paths are split on backslashes with empty parts dropped, and
 * each part is matched against a key's children by case-insensitive name in a linear scan, where
 * the first match wins. Lookups return null at the first missing part. FindOrCreate appends each
 * missing key at the end of the children, so creation order is kept.
 */
#include "platform/registry/RegKey.h"

#include <algorithm>

#include "platform/text/TextUtil.h"

namespace pixolet {

std::vector<std::string_view> SplitRegPath(std::string_view path) {
  return SplitNonEmpty(path, '\\');
}

RegKey* RegKey::Child(std::string_view name) const {
  for (const auto& c : children_)
    if (EqualsIgnoreCase(c->name_, name)) return c.get();
  return nullptr;
}

RegKey* RegKey::Find(std::string_view path) {
  RegKey* k = this;
  for (auto part : SplitRegPath(path)) {
    k = k->Child(part);
    if (!k) return nullptr;
  }
  return k;
}

const RegKey* RegKey::Find(std::string_view path) const {
  // The non-const overload only reads the tree, so reusing it from the const one changes nothing.
  return const_cast<RegKey*>(this)->Find(path);
}

RegKey& RegKey::FindOrCreate(std::string_view path) {
  RegKey* k = this;
  for (auto part : SplitRegPath(path)) {
    RegKey* next = k->Child(part);
    if (!next) {
      k->children_.push_back(std::make_unique<RegKey>(std::string(part)));
      next = k->children_.back().get();
    }
    k = next;
  }
  return *k;
}

bool RegKey::RemovePath(std::string_view path) {
  auto parts = SplitRegPath(path);
  // An empty or all-separator path returns false, so a key can never remove itself.
  if (parts.empty()) return false;
  std::string parentPath;
  // "A\B\C" gives the parent path "A\B\"; with a single part the parent path is empty and Find
  // returns this key.
  for (size_t i = 0; i + 1 < parts.size(); ++i) parentPath.append(parts[i]).append("\\");
  RegKey* parent = Find(parentPath);
  if (!parent) return false;
  auto& ch = parent->children_;
  auto it = std::find_if(ch.begin(), ch.end(),
                         [&](const auto& c) { return EqualsIgnoreCase(c->name_, parts.back()); });
  if (it == ch.end()) return false;
  ch.erase(it);
  return true;
}

const RegValue* RegKey::Value(std::string_view name) const {
  for (const auto& [n, v] : values_)
    if (EqualsIgnoreCase(n, name)) return &v;
  return nullptr;
}

void RegKey::SetValue(std::string_view name, RegValue v) {
  for (auto& [n, old] : values_) {
    if (EqualsIgnoreCase(n, name)) {
      // A replaced value keeps its first spelling and its position in the order.
      old = std::move(v);
      return;
    }
  }
  values_.emplace_back(std::string(name), std::move(v));
}

bool RegKey::RemoveValue(std::string_view name) {
  auto it = std::find_if(values_.begin(), values_.end(),
                         [&](const auto& p) { return EqualsIgnoreCase(p.first, name); });
  if (it == values_.end()) return false;
  values_.erase(it);
  return true;
}

bool RegKey::operator==(const RegKey& other) const {
  // Equality is strict: names are compared with their case, and values and children must come in
  // the same order.
  if (name_ != other.name_ || values_ != other.values_ ||
      children_.size() != other.children_.size())
    return false;
  for (size_t i = 0; i < children_.size(); ++i)
    if (!(*children_[i] == *other.children_[i])) return false;
  return true;
}

}  // namespace pixolet
