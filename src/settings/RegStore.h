#pragma once
// The registry layer of the settings: values addressed by section and name below
// "Software\Quillmark\Pixolet\" of HKEY_CURRENT_USER, read and written as text with the rule
// that a value's existing registry type wins over the writer's.
//
// User-interface thread. Readers never throw: a missing value, and a present value that is not
// convertible (logged), read as the caller's default. The Reg* writers lose a write that cannot
// reach the file (logged); WriteRegValueText itself throws ERegistryWrite.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/registry/Registry.h"

namespace pixolet {

inline constexpr std::string_view kRegBase = "Software\\Quillmark\\Pixolet\\";

struct RegValueText {
  std::string text;
  uint32_t type = REG_NONE;  // REG_NONE: the key or value is missing, or of a type not read
};

// path = key path + "\" + value name; an empty value name (path ending in "\") is the default.
RegValueText ReadRegValueText(HKey root, std::string_view path);
void WriteRegValueText(HKey root, std::string_view path, std::string_view text,
                       uint32_t typeForNew);

int RegReadInt(std::string_view section, std::string_view name, int def);
std::string RegReadStr(std::string_view section, std::string_view name, std::string_view def);
bool RegReadBool(std::string_view section, std::string_view name, bool def);

void RegWriteInt(std::string_view section, std::string_view name, int value);
void RegWriteStr(std::string_view section, std::string_view name, std::string_view value);
void RegWriteBool(std::string_view section, std::string_view name, bool value);
void RegWriteFloat(std::string_view section, std::string_view name, double value);

// Throws ERegistryWrite when the hive cannot be written.
void RegDeleteSection(std::string_view section);
// True when the section's key exists and holds at least one value.
bool RegSectionExists(std::string_view section);

// 0..7 from the system's product name; Linux answers as an NT-class system (5).
int GetWindowsFamily();

// Conversions of the typed readers, shared with the INI layer.
bool ParseBoolText(std::string_view text, bool& out);

}  // namespace pixolet
