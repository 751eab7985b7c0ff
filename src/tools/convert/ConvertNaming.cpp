/*
 * Derives the file names the converter writes from a format and a naming rule, and builds numbered
 * alternatives for a taken name; all the work is on strings and paths, with no file opened or
 * checked.
 */
#include "tools/convert/ConvertNaming.h"

#include <algorithm>
#include <filesystem>

namespace pixolet {

std::string_view ConvertExtension(int format) {
  switch (format) {
    case cfJpeg:
      return ".jpg";
    case cfTiff:
      return ".tif";
    default:
      return ".bmp";
  }
}

std::string ConvertTargetName(std::string_view sourceFileName, int index, const TNamingRule& rule) {
  const std::string_view ext = ConvertExtension(rule.Format);
  const std::string name = std::filesystem::path(sourceFileName).filename().string();
  switch (rule.Naming) {
    case cnAppendExtension:
      return name + std::string(ext);
    case cnAutoNumbered: {
      std::string number = std::to_string(index + 1);
      // Clamped again for rules built elsewhere: index 6 with Digits 3 gives "7", padded to "007".
      const size_t digits = static_cast<size_t>(std::clamp(rule.Digits, 1, 20));
      if (number.size() < digits) number.insert(0, digits - number.size(), '0');
      return rule.Prefix + number + rule.Suffix + std::string(ext);
    }
    default:
      return std::filesystem::path(name).replace_extension(ext).string();
  }
}

std::string AutoRenameCandidate(std::string_view name, std::string_view extension, int n) {
  std::string_view base = name;
  // Only a matching extension is cut: "photo.png.jpg" with n 2 gives "photo.png (2).jpg", while
  // "photo" gives "photo (2).jpg".
  if (base.ends_with(extension)) base.remove_suffix(extension.size());
  return std::string(base) + " (" + std::to_string(n) + ")" + std::string(extension);
}

}  // namespace pixolet
