#include "platform/registry/RegKey.h"

#include <algorithm>

#include "platform/text/TextUtil.h"

namespace pixolet {

std::vector<std::string_view> splitRegPath(std::string_view path) {
  return splitNonEmpty(path, '\\');
}

RegKey* RegKey::child(std::string_view name) const {
  for (const auto& c : children_)
    if (equalsIgnoreCase(c->name_, name)) return c.get();
  return nullptr;
}

RegKey* RegKey::find(std::string_view path) {
  RegKey* k = this;
  for (auto part : splitRegPath(path)) {
    k = k->child(part);
    if (!k) return nullptr;
  }
  return k;
}

const RegKey* RegKey::find(std::string_view path) const {
  return const_cast<RegKey*>(this)->find(path);
}

RegKey& RegKey::findOrCreate(std::string_view path) {
  RegKey* k = this;
  for (auto part : splitRegPath(path)) {
    RegKey* next = k->child(part);
    if (!next) {
      k->children_.push_back(std::make_unique<RegKey>(std::string(part)));
      next = k->children_.back().get();
    }
    k = next;
  }
  return *k;
}

bool RegKey::removePath(std::string_view path) {
  auto parts = splitRegPath(path);
  if (parts.empty()) return false;
  std::string parentPath;
  for (size_t i = 0; i + 1 < parts.size(); ++i) parentPath.append(parts[i]).append("\\");
  RegKey* parent = find(parentPath);
  if (!parent) return false;
  auto& ch = parent->children_;
  auto it = std::find_if(ch.begin(), ch.end(),
                         [&](const auto& c) { return equalsIgnoreCase(c->name_, parts.back()); });
  if (it == ch.end()) return false;
  ch.erase(it);
  return true;
}

const RegValue* RegKey::value(std::string_view name) const {
  for (const auto& [n, v] : values_)
    if (equalsIgnoreCase(n, name)) return &v;
  return nullptr;
}

void RegKey::setValue(std::string_view name, RegValue v) {
  for (auto& [n, old] : values_) {
    if (equalsIgnoreCase(n, name)) {
      old = std::move(v);
      return;
    }
  }
  values_.emplace_back(std::string(name), std::move(v));
}

bool RegKey::removeValue(std::string_view name) {
  auto it = std::find_if(values_.begin(), values_.end(),
                         [&](const auto& p) { return equalsIgnoreCase(p.first, name); });
  if (it == values_.end()) return false;
  values_.erase(it);
  return true;
}

bool RegKey::operator==(const RegKey& other) const {
  if (name_ != other.name_ || values_ != other.values_ ||
      children_.size() != other.children_.size())
    return false;
  for (size_t i = 0; i < children_.size(); ++i)
    if (!(*children_[i] == *other.children_[i])) return false;
  return true;
}

}  // namespace pixolet
