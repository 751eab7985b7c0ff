/*
 * Maps each export kind to its extension and writes a bitmap in that format. SaveBitmapAs encodes
 * into a memory stream and only then saves the stream to the target path. SaveFileAs first decodes
 * the source file through the reader registry.
 */
#include "Graphs/Export/ImageExport.h"

#include "Graphs/Export/GifWriter.h"
#include "Graphs/Export/IconFile.h"
#include "Graphs/Formats/JPEGEncoder.h"
#include "Graphs/GraphicRegistry.h"

namespace pixolet {

std::string_view ExportExtension(TExportKind kind) {
  switch (kind) {
    case TExportKind::Bmp:
      return ".bmp";
    case TExportKind::Jpeg:
      return ".jpg";
    case TExportKind::Gif:
      return ".gif";
    case TExportKind::Ico:
      return ".ico";
  }
  // Reached only for a value outside the four enumerators; it gives an empty view.
  return {};
}

void SaveBitmapAs(const TBitmap& picture, TExportKind kind, const std::filesystem::path& target,
                  int jpegQuality) {
  TMemoryStream stream;
  switch (kind) {
    case TExportKind::Bmp:
      picture.SaveToStream(stream);
      break;
    case TExportKind::Jpeg:
      SaveJpeg(picture, stream, jpegQuality);
      break;
    case TExportKind::Gif:
      SaveGif(picture, stream);
      break;
    case TExportKind::Ico: {
      const std::vector<uint8_t> bytes = IconFileBytes(picture);
      stream.Write(bytes.data(), bytes.size());
      break;
    }
  }
  // An encoder that throws stops the call before this line, so the target file is not written.
  stream.SaveToFile(target);
}

bool SaveFileAs(const std::filesystem::path& source, TExportKind kind,
                const std::filesystem::path& target) {
  auto reader = CreateReaderForFile(source.string());
  if (!reader) return false;
  reader->LoadFromFile(source);
  // The decoded reader is itself the bitmap; JPEG uses the default quality of 90.
  SaveBitmapAs(*reader, kind, target);
  return true;
}

}  // namespace pixolet
