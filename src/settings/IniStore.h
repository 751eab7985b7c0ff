#pragma once
// The INI layer of the settings: the options of the tool dialogs in "Pixol.ini" (in the
// configuration folder). Booleans are "1"/"0", integers decimal, floats decimal text in the
// locale's format. The file object lives for the whole process; every write reaches the file at
// once. Readers return the default for a missing or malformed value; writers that cannot reach
// the file lose that write (logged).

#include <string>
#include <string_view>

#include "platform/ini/IniFile.h"

namespace pixolet {

// The process's "Pixol.ini" (a new object when the configuration folder changed).
IniFile& PixolIni();

int IniReadInt(std::string_view section, std::string_view key, int def);
std::string IniReadStr(std::string_view section, std::string_view key, std::string_view def);
bool IniReadBool(std::string_view section, std::string_view key, bool def);
double IniReadFloat(std::string_view section, std::string_view key, double def);

void IniWriteInt(std::string_view section, std::string_view key, int value);
void IniWriteStr(std::string_view section, std::string_view key, std::string_view value);
void IniWriteBool(std::string_view section, std::string_view key, bool value);
// Floats go through IniWriteStr with this text.
std::string IniFloatText(double value);

}  // namespace pixolet
