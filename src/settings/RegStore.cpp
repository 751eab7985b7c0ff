#include "settings/RegStore.h"

#include <charconv>

#include "platform/log/Log.h"
#include "platform/text/LocaleNumber.h"
#include "platform/text/TextUtil.h"

namespace pixolet {

namespace {

std::pair<std::string_view, std::string_view> splitValuePath(std::string_view path) {
  size_t cut = path.rfind('\\');
  if (cut == std::string_view::npos) return {{}, path};
  return {path.substr(0, cut), path.substr(cut + 1)};
}

std::string sectionPath(std::string_view section, std::string_view name) {
  std::string p(kRegBase);
  p.append(section).append("\\").append(name);
  return p;
}

std::string hexText(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (uint8_t b : bytes) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

std::vector<uint8_t> hexBytes(std::string_view text) {
  std::string t(text);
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
uint32_t dwordFromText(std::string_view text) {
  text = trim(text);
  if (auto v = parseInt32(text)) return static_cast<uint32_t>(*v);
  uint32_t u = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), u, 10);
  return ec == std::errc() && end == text.data() + text.size() ? u : 0;
}

void logMalformed(std::string_view section, std::string_view name, std::string_view text) {
  logLine("setting " + std::string(section) + "\\" + std::string(name) + " holds \"" +
          std::string(text) + "\", which is not valid; the default is used");
}

void writeSetting(std::string_view section, std::string_view name, std::string_view text,
                  uint32_t typeForNew) {
  try {
    WriteRegValueText(HKey::CurrentUser, sectionPath(section, name), text, typeForNew);
  } catch (const ERegistryWrite& e) {
    logLine(std::string("setting ") + std::string(section) + "\\" + std::string(name) +
            " lost: " + e.what());
  }
}

}  // namespace

RegValueText ReadRegValueText(HKey root, std::string_view path) {
  auto [key, name] = splitValuePath(path);
  auto v = registryRoot(root).readValue(key, name);
  if (!v) return {};
  switch (v->type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
      return {v->text, v->type};
    case REG_DWORD:
      return {std::to_string(static_cast<int32_t>(v->dword)), REG_DWORD};
    case REG_BINARY:
      return {hexText(v->bytes), REG_BINARY};
    default:
      return {};
  }
}

void WriteRegValueText(HKey root, std::string_view path, std::string_view text,
                       uint32_t typeForNew) {
  auto [key, name] = splitValuePath(path);
  RegistryHive& hive = registryRoot(root);
  uint32_t type = typeForNew;
  if (auto existing = hive.readValue(key, name)) type = existing->type;
  switch (type) {
    case REG_EXPAND_SZ:
      hive.writeValue(key, name, RegValue::expandSz(std::string(text)));
      break;
    case REG_DWORD:
      hive.writeValue(key, name, RegValue::fromDword(dwordFromText(text)));
      break;
    case REG_BINARY:
      hive.writeValue(key, name, RegValue::binary(hexBytes(text)));
      break;
    default:
      hive.writeValue(key, name, RegValue::sz(std::string(text)));
  }
}

bool ParseBoolText(std::string_view text, bool& out) {
  text = trim(text);
  if (auto v = parseInt32(text)) {
    out = *v != 0;
    return true;
  }
  if (equalsIgnoreCase(text, "true")) {
    out = true;
    return true;
  }
  if (equalsIgnoreCase(text, "false")) {
    out = false;
    return true;
  }
  return false;
}

int RegReadInt(std::string_view section, std::string_view name, int def) {
  const std::string text = ReadRegValueText(HKey::CurrentUser, sectionPath(section, name)).text;
  if (text.empty()) return def;
  if (auto v = parseInt32(trim(text))) return *v;
  logMalformed(section, name, text);
  return def;
}

std::string RegReadStr(std::string_view section, std::string_view name, std::string_view def) {
  std::string text = ReadRegValueText(HKey::CurrentUser, sectionPath(section, name)).text;
  return text.empty() ? std::string(def) : text;
}

bool RegReadBool(std::string_view section, std::string_view name, bool def) {
  const std::string text = ReadRegValueText(HKey::CurrentUser, sectionPath(section, name)).text;
  if (text.empty()) return def;
  bool v = def;
  if (ParseBoolText(text, v)) return v;
  logMalformed(section, name, text);
  return def;
}

void RegWriteInt(std::string_view section, std::string_view name, int value) {
  writeSetting(section, name, std::to_string(value), REG_DWORD);
}

void RegWriteStr(std::string_view section, std::string_view name, std::string_view value) {
  writeSetting(section, name, value, REG_SZ);
}

void RegWriteBool(std::string_view section, std::string_view name, bool value) {
  writeSetting(section, name, value ? "-1" : "0", REG_SZ);
}

void RegWriteFloat(std::string_view section, std::string_view name, double value) {
  writeSetting(section, name, formatFloatLocale(value), REG_SZ);
}

void RegDeleteSection(std::string_view section) {
  std::string key(kRegBase);
  key.append(section);
  registryRoot(HKey::CurrentUser).deleteTree(key);
}

bool RegSectionExists(std::string_view section) {
  std::string key(kRegBase);
  key.append(section);
  return !registryRoot(HKey::CurrentUser).valueNames(key).empty();
}

int GetWindowsFamily() {
  std::string name = ReadRegValueText(HKey::LocalMachine,
                                      "Software\\Microsoft\\Windows\\CurrentVersion\\ProductName")
                         .text;
  if (name.empty())
    name = ReadRegValueText(HKey::LocalMachine,
                            "Software\\Microsoft\\Windows NT\\CurrentVersion\\ProductName")
               .text;
  if (containsIgnoreCase(name, "XP")) return 7;
  if (name.find("2000") != std::string::npos) return 6;
  if (containsIgnoreCase(name, "NT")) return 5;
  if (containsIgnoreCase(name, "ME")) return 4;
  if (containsIgnoreCase(name, "SE")) return 3;
  if (name.find("98") != std::string::npos) return 2;
  if (name.find("95") != std::string::npos) return 1;
  return 0;
}

}  // namespace pixolet
