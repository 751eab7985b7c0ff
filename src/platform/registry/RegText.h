#pragma once
// The registry export text (".reg", "Windows Registry Editor Version 5.00") that registry
// hives are kept in, written as UTF-8.
//
//   [HKEY_CURRENT_USER\Software\Quillmark\Pixolet\Main]
//   "LastDir"="/home/ann/Pictures"       REG_SZ ("\\" and "\"" escaped)
//   "ThumbWidth"=dword:00000064          REG_DWORD
//   "Data"=hex:0a,1f                     REG_BINARY
//   @=hex(2):25,00,31,00,00,00           REG_EXPAND_SZ and every other type: UTF-16LE / bytes
//
// A REG_SZ holding control characters (a line break) is written as hex(1) so that every line of
// the file stays one value. Deletion lines ("[-key]", "name"=-) are applied when read.

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/registry/RegKey.h"

namespace pixolet {

class ERegistryFormat : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses a hive's text; every key path must begin with rootName ("HKEY_CLASSES_ROOT").
// Throws ERegistryFormat naming the first line that is not understood.
RegKey ParseRegText(std::string_view text, std::string_view rootName);

std::string FormatRegText(const RegKey& root, std::string_view rootName);

}  // namespace pixolet
