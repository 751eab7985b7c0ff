/*
 * Carries out Extract All. It reads the whole container, lists its icon groups with
 * ReadIconGroups, decodes each into a bitmap of at most 32 x 32, and saves it under a numbered
 * name in the chosen format. GIF and ICO receive the decoded icon as it is; the other formats get
 * it drawn over white first. The progress callbacks are optional and are called directly, once
 * before any icon and then before each one.
 */
#include "Graphs/Export/IconExtract.h"

#include <cstdio>
#include <cstring>

#include "Graphs/Formats/FormatICO.h"
#include "platform/icons/IconResources.h"

namespace pixolet {

namespace {

constexpr int kLargeIcon = 32;

std::vector<uint8_t> FileBytes(const std::filesystem::path& file) {
  TFileStream stream(file);
  const auto bytes = stream.Bytes();
  return {bytes.begin(), bytes.end()};
}

// The icon as the shell hands a large icon over: 32-bit, at most 32 x 32.
TBitmap LargeIcon(const TIconGroup& group) {
  TBitmap icon;
  if (!DecodeIconGroup(group, icon)) throw EInvalidGraphic("Bitmap image is not valid");
  if (icon.Width() <= kLargeIcon && icon.Height() <= kLargeIcon) return icon;
  TBitmap reduced;
  reduced.SetPixelFormat(TPixelFormat::pf32bit);
  reduced.SetSize(kLargeIcon, kLargeIcon);
  icon.StretchDraw(reduced, {0, 0, kLargeIcon, kLargeIcon}, true);
  return reduced;
}

// Setting every byte of every row to 255 gives a white canvas in whatever format SetSize leaves.
// DrawIcon then draws the icon onto it, so its transparent parts become white.
TBitmap OverWhite(const TBitmap& icon) {
  TBitmap flat;
  flat.SetSize(icon.Width(), icon.Height());
  for (int y = 0; y < flat.Height(); ++y)
    std::memset(flat.ScanLine(y), 255, static_cast<size_t>(flat.BytesPerLine()));
  DrawIcon(icon, flat, 0, 0);
  return flat;
}

}  // namespace

std::filesystem::path ExtractedIconName(const std::filesystem::path& file,
                                        const std::filesystem::path& folder, int index,
                                        TExportKind kind) {
  char number[16];
  // Four digits with zero padding: index 7 gives "0007", and 10000 or more simply gets longer.
  std::snprintf(number, sizeof number, "%04d", index);
  return folder / (file.stem().string() + " - " + number + std::string(ExportExtension(kind)));
}

int CountIcons(const std::filesystem::path& file) {
  try {
    const std::vector<uint8_t> bytes = FileBytes(file);
    return static_cast<int>(ReadIconGroups(bytes).size());
  } catch (const EStreamError&) {
    return 0;
  }
}

int ExtractAllIcons(const std::filesystem::path& file, const std::filesystem::path& folder,
                    TExportKind kind, const TIconExtractProgress& progress) {
  const std::vector<uint8_t> bytes = FileBytes(file);
  const std::vector<TIconGroup> groups = ReadIconGroups(bytes);
  const int count = static_cast<int>(groups.size());
  if (progress.Begin) progress.Begin(count);
  for (int i = 0; i < count; ++i) {
    if (progress.Step) progress.Step(i);
    const TBitmap icon = LargeIcon(groups[size_t(i)]);
    const std::filesystem::path target = ExtractedIconName(file, folder, i, kind);
    // GIF and ICO can hold transparency, so only BMP and JPEG get the white background.
    const bool keepsAlpha = kind == TExportKind::Gif || kind == TExportKind::Ico;
    SaveBitmapAs(keepsAlpha ? icon : OverWhite(icon), kind, target, kDefaultJpegQuality);
  }
  return count;
}

}  // namespace pixolet
