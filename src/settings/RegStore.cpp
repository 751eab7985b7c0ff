/*
 * Converts registry values to and from text and builds typed settings on that conversion.
 * ReadRegValueText renders string, DWORD and binary values as text. WriteRegValueText parses text
 * back into the type the value already has, or else into the caller's type. The Reg* functions
 * address values as kRegBase + section + "\" + name under HKEY_CURRENT_USER. Readers treat empty
 * text as missing and log text they cannot parse, while writers go through WriteSetting, which
 * turns ERegistryWrite into a log line.
 */
#include "settings/RegStore.h"

#include <charconv>

#include "platform/log/Log.h"
#include "platform/text/LocaleNumber.h"
#include "platform/text/TextUtil.h"

namespace pixolet {

namespace {

// Splits at the last backslash: "A\B\Name" gives key "A\B" and name "Name". Without a backslash
// the key is empty and the whole path is the name, and a trailing backslash leaves an empty name.
std::pair<std::string_view, std::string_view> SplitValuePath(std::string_view path) {
  size_t cut = path.rfind('\\');
  if (cut == std::string_view::npos) return {{}, path};
  return {path.substr(0, cut), path.substr(cut + 1)};
}

std::string SectionPath(std::string_view section, std::string_view name) {
  std::string p(kRegBase);
  p.append(section).append("\\").append(name);
  return p;
}

// Two upper-case digits per byte, high nibble first: {0x0A, 0xFF} gives "0AFF".
std::string HexText(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (uint8_t b : bytes) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

std::vector<uint8_t> HexBytes(std::string_view text) {
  std::string t(text);
  // An odd length gets a leading zero, so "ABC" reads as {0x0A, 0xBC}, and "12ZZ34" yields only
  // {0x12}.
  if (t.size() % 2) t.insert(t.begin(), '0');
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < t.size(); i += 2) {
    uint8_t b = 0;
    auto [end, ec] = std::from_chars(t.data() + i, t.data() + i + 2, b, 16);
    if (ec != std::errc() || end != t.data() + i + 2) break;  // stops at the first non-hex pair
    bytes.push_back(b);
  }
  return bytes;
}

// A DWORD accepts the signed 32-bit range (colours are negative) and the unsigned one.
uint32_t DwordFromText(std::string_view text) {
  text = Trim(text);
  // Signed text is tried first, so "-1" stores 0xFFFFFFFF. Text ParseInt32 rejects is tried as
  // plain unsigned decimal, and anything else stores 0.
  if (auto v = ParseInt32(text)) return static_cast<uint32_t>(*v);
  uint32_t u = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), u, 10);
  return ec == std::errc() && end == text.data() + text.size() ? u : 0;
}

void LogMalformed(std::string_view section, std::string_view name, std::string_view text) {
  LogLine("setting " + std::string(section) + "\\" + std::string(name) + " holds \"" +
          std::string(text) + "\", which is not valid; the default is used");
}

void WriteSetting(std::string_view section, std::string_view name, std::string_view text,
                  uint32_t typeForNew) {
  try {
    WriteRegValueText(HKey::CurrentUser, SectionPath(section, name), text, typeForNew);
  } catch (const ERegistryWrite& e) {
    LogLine(std::string("setting ") + std::string(section) + "\\" + std::string(name) +
            " lost: " + e.what());
  }
}

}  // namespace

RegValueText ReadRegValueText(HKey root, std::string_view path) {
  auto [key, name] = SplitValuePath(path);
  auto v = RegistryRoot(root).ReadValue(key, name);
  if (!v) return {};
  switch (v->type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
      return {v->text, v->type};
    case REG_DWORD:
      // DWORDs are shown signed, so 0xFFFFFFFF reads back as "-1", which DwordFromText turns into
      // the same bits again.
      return {std::to_string(static_cast<int32_t>(v->dword)), REG_DWORD};
    case REG_BINARY:
      return {HexText(v->bytes), REG_BINARY};
    default:
      return {};
  }
}

void WriteRegValueText(HKey root, std::string_view path, std::string_view text,
                       uint32_t typeForNew) {
  auto [key, name] = SplitValuePath(path);
  RegistryHive& hive = RegistryRoot(root);
  uint32_t type = typeForNew;
  // An existing value keeps its type: RegWriteBool's "-1", sent as REG_SZ onto an existing DWORD
  // value, is stored as 0xFFFFFFFF.
  if (auto existing = hive.ReadValue(key, name)) type = existing->type;
  switch (type) {
    case REG_EXPAND_SZ:
      hive.WriteValue(key, name, RegValue::ExpandSz(std::string(text)));
      break;
    case REG_DWORD:
      hive.WriteValue(key, name, RegValue::FromDword(DwordFromText(text)));
      break;
    case REG_BINARY:
      hive.WriteValue(key, name, RegValue::Binary(HexBytes(text)));
      break;
    // REG_SZ and every other type, REG_NONE included, are written as a plain string.
    default:
      hive.WriteValue(key, name, RegValue::Sz(std::string(text)));
  }
}

// Accepts any integer, where non-zero is true so "-1" is true, or "true"/"false" in any case,
// after trimming. When false is returned, out is left untouched.
bool ParseBoolText(std::string_view text, bool& out) {
  text = Trim(text);
  if (auto v = ParseInt32(text)) {
    out = *v != 0;
    return true;
  }
  if (EqualsIgnoreCase(text, "true")) {
    out = true;
    return true;
  }
  if (EqualsIgnoreCase(text, "false")) {
    out = false;
    return true;
  }
  return false;
}

int RegReadInt(std::string_view section, std::string_view name, int def) {
  const std::string text = ReadRegValueText(HKey::CurrentUser, SectionPath(section, name)).text;
  // Empty text covers a missing value, an unread type and a stored empty string alike, and none of
  // these is logged.
  if (text.empty()) return def;
  if (auto v = ParseInt32(Trim(text))) return *v;
  LogMalformed(section, name, text);
  return def;
}

std::string RegReadStr(std::string_view section, std::string_view name, std::string_view def) {
  std::string text = ReadRegValueText(HKey::CurrentUser, SectionPath(section, name)).text;
  // An empty stored string also reads as the default.
  return text.empty() ? std::string(def) : text;
}

bool RegReadBool(std::string_view section, std::string_view name, bool def) {
  const std::string text = ReadRegValueText(HKey::CurrentUser, SectionPath(section, name)).text;
  if (text.empty()) return def;
  bool v = def;
  if (ParseBoolText(text, v)) return v;
  LogMalformed(section, name, text);
  return def;
}

void RegWriteInt(std::string_view section, std::string_view name, int value) {
  WriteSetting(section, name, std::to_string(value), REG_DWORD);
}

void RegWriteStr(std::string_view section, std::string_view name, std::string_view value) {
  WriteSetting(section, name, value, REG_SZ);
}

void RegWriteBool(std::string_view section, std::string_view name, bool value) {
  WriteSetting(section, name, value ? "-1" : "0", REG_SZ);
}

void RegWriteFloat(std::string_view section, std::string_view name, double value) {
  WriteSetting(section, name, FormatFloatLocale(value), REG_SZ);
}

void RegDeleteSection(std::string_view section) {
  std::string key(kRegBase);
  key.append(section);
  RegistryRoot(HKey::CurrentUser).DeleteTree(key);
}

bool RegSectionExists(std::string_view section) {
  std::string key(kRegBase);
  key.append(section);
  // Only values are counted: a key holding just subkeys reads as absent.
  return !RegistryRoot(HKey::CurrentUser).ValueNames(key).empty();
}

int GetWindowsFamily() {
  std::string name = ReadRegValueText(HKey::LocalMachine,
                                      "Software\\Microsoft\\Windows\\CurrentVersion\\ProductName")
                         .text;
  if (name.empty())
    name = ReadRegValueText(HKey::LocalMachine,
                            "Software\\Microsoft\\Windows NT\\CurrentVersion\\ProductName")
               .text;
  // The first match wins, tested from the highest result down: "Windows 98 SE" gives 3 because
  // "SE" is checked before "98". An empty or unmatched name gives 0.
  if (ContainsIgnoreCase(name, "XP")) return 7;
  if (name.find("2000") != std::string::npos) return 6;
  if (ContainsIgnoreCase(name, "NT")) return 5;
  if (ContainsIgnoreCase(name, "ME")) return 4;
  if (ContainsIgnoreCase(name, "SE")) return 3;
  if (name.find("98") != std::string::npos) return 2;
  if (name.find("95") != std::string::npos) return 1;
  return 0;
}

}  // namespace pixolet
