#pragma once
// Writing a picture in one of the formats the main window offers for a file: a Windows bitmap,
// a JPEG, a GIF or an icon. "Save As" BMP, JPEG and GIF re-read the file through the reader
// registry; icon extraction writes each icon of a container. Any thread.

#include <filesystem>
#include <string_view>

#include "platform/graphics/Bitmap.h"

namespace pixolet {

enum class TExportKind { Bmp, Jpeg, Gif, Ico };

// The quality "Save As JPEG" writes with.
constexpr int kSaveAsJpegQuality = 90;
// The JPEG class's own default, which extracted icons are written with.
constexpr int kDefaultJpegQuality = 75;

// The kind's file extension with its dot (".bmp", ".jpg", ".gif", ".ico").
std::string_view ExportExtension(TExportKind kind);

// Writes the picture; JPEG at the given quality. Throws the writer's error or EStreamError.
void SaveBitmapAs(const TBitmap& picture, TExportKind kind, const std::filesystem::path& target,
                  int jpegQuality = kSaveAsJpegQuality);

// "Save As" BMP, JPEG (quality 90) or GIF of a file: decoded through the reader registry and
// written. False, writing nothing, when no reader takes the file's extension; the reader's and
// the writer's errors are thrown.
bool SaveFileAs(const std::filesystem::path& source, TExportKind kind,
                const std::filesystem::path& target);

}  // namespace pixolet
