#pragma once
// The in-memory form of a registry hive: a tree of keys, each with typed values.
// Key and value names compare without regard to ASCII case and keep the spelling they were
// created with; children and values keep their creation order (the order a hive file lists).
// An empty value name is the key's default value. Paths separate keys with "\".

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pixolet {

enum RegType : uint32_t {
  REG_NONE = 0,
  REG_SZ = 1,
  REG_EXPAND_SZ = 2,
  REG_BINARY = 3,
  REG_DWORD = 4,
};

struct RegValue {
  uint32_t type = REG_NONE;
  std::string text;            // REG_SZ and REG_EXPAND_SZ
  uint32_t dword = 0;          // REG_DWORD
  std::vector<uint8_t> bytes;  // REG_BINARY, and the data of any other type, carried along

  static RegValue Sz(std::string s) { return {REG_SZ, std::move(s), 0, {}}; }
  static RegValue ExpandSz(std::string s) { return {REG_EXPAND_SZ, std::move(s), 0, {}}; }
  static RegValue FromDword(uint32_t v) { return {REG_DWORD, {}, v, {}}; }
  static RegValue Binary(std::vector<uint8_t> b) { return {REG_BINARY, {}, 0, std::move(b)}; }
  bool operator==(const RegValue&) const = default;
};

class RegKey {
 public:
  explicit RegKey(std::string name = {}) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }

  RegKey* Find(std::string_view path);
  const RegKey* Find(std::string_view path) const;
  RegKey& FindOrCreate(std::string_view path);
  // Removes the key at the path with everything below it; false when there was none.
  bool RemovePath(std::string_view path);

  const std::vector<std::unique_ptr<RegKey>>& Children() const { return children_; }

  const RegValue* Value(std::string_view name) const;
  void SetValue(std::string_view name, RegValue v);
  bool RemoveValue(std::string_view name);
  const std::vector<std::pair<std::string, RegValue>>& Values() const { return values_; }

  bool operator==(const RegKey& other) const;

 private:
  RegKey* Child(std::string_view name) const;

  std::string name_;
  std::vector<std::unique_ptr<RegKey>> children_;
  std::vector<std::pair<std::string, RegValue>> values_;
};

// Splits "A\B\\C\" into {"A", "B", "C"}: empty components are skipped.
std::vector<std::string_view> SplitRegPath(std::string_view path);

}  // namespace pixolet
