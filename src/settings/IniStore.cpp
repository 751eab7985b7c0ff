/*
 * Reads and writes typed options in the INI file returned by PixolIni, storing every value as
 * text. Each reader fetches the raw text, parses it and falls back to the caller's default. Each
 * writer converts its value to text and passes it to IniWriteStr, which logs and drops a write
 * that throws std::system_error.
 */
#include "settings/IniStore.h"

#include <map>
#include <memory>
#include <mutex>
#include <system_error>

#include "platform/log/Log.h"
#include "platform/paths/Paths.h"
#include "platform/text/LocaleNumber.h"
#include "platform/text/TextUtil.h"

namespace pixolet {

// Objects are kept per path and never destroyed, so a reference handed out before the
// configuration folder changed stays valid. The mutex guards the map across threads.
IniFile& PixolIni() {
  static std::mutex mutex;
  static std::map<std::filesystem::path, std::unique_ptr<IniFile>> files;
  std::lock_guard lock(mutex);
  auto& slot = files[paths::IniFile()];
  if (!slot) slot = std::make_unique<IniFile>(paths::IniFile());
  return *slot;
}

int IniReadInt(std::string_view section, std::string_view key, int def) {
  auto text = PixolIni().Read(section, key);
  if (!text) return def;
  auto v = ParseInt32(Trim(*text));
  return v ? *v : def;
}

std::string IniReadStr(std::string_view section, std::string_view key, std::string_view def) {
  auto text = PixolIni().Read(section, key);
  return text ? *text : std::string(def);
}

// Only integer text counts: "true" fails ParseInt32 and yields the default.
bool IniReadBool(std::string_view section, std::string_view key, bool def) {
  return IniReadInt(section, key, def ? 1 : 0) != 0;
}

double IniReadFloat(std::string_view section, std::string_view key, double def) {
  auto text = PixolIni().Read(section, key);
  if (!text) return def;
  auto v = ParseFloatLocale(*text);
  return v ? *v : def;
}

void IniWriteStr(std::string_view section, std::string_view key, std::string_view value) {
  try {
    PixolIni().Write(section, key, value);
  } catch (const std::system_error& e) {
    LogLine(std::string("option ") + std::string(section) + "/" + std::string(key) +
            " lost: " + e.what());
  }
}

void IniWriteInt(std::string_view section, std::string_view key, int value) {
  IniWriteStr(section, key, std::to_string(value));
}

void IniWriteBool(std::string_view section, std::string_view key, bool value) {
  IniWriteStr(section, key, value ? "1" : "0");
}

std::string IniFloatText(double value) {
  return FormatFloatLocale(value);
}

}  // namespace pixolet
