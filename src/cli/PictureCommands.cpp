// pixolet-cli info and decode: the reader registry without a window.

#include <exception>
#include <fstream>
#include <optional>
#include <string_view>
#include <utility>

#include "Graphs/Dicom/DICOM.h"
#include "Graphs/GraphicRegistry.h"
#include "Graphs/ImageSource/BMPLoader.h"
#include "Graphs/ImageSource/ImageDLL.h"
#include "Graphs/ImageSource/LinearBitmap.h"
#include "Graphs/ImageSource/StandardLoaders.h"
#include "cli/Commands.h"
#include "platform/graphics/Picture.h"
#include "platform/paths/Paths.h"
#include "platform/text/TextUtil.h"
#include "settings/FileKinds.h"

namespace pixolet::cli {

namespace {

void Report(std::ostream& err, const std::string& file, std::string_view message) {
  err << "pixolet-cli: " << file << ": " << message << '\n';
}

// Decodes the file; on failure prints the reader's message and returns nullptr. A picture that
// the reader leaves empty without raising (a metafile that fails) is a failure too.
std::unique_ptr<TCommonGraphic> Load(const std::string& file, std::ostream& err) {
  auto reader = CreateReaderForFile(file);
  if (!reader) {
    err << "pixolet-cli: " << file << ": no reader for \"" << LowerExt(file) << "\" files\n";
    return nullptr;
  }
  try {
    TFileStream stream(file);
    reader->LoadFromStream(stream);
  } catch (const std::exception& e) {
    Report(err, file, FailureMessage(e));
    return nullptr;
  }
  if (reader->Empty()) {
    const std::string why = reader->EmptyPictureReason();
    Report(err, file, why.empty() ? "the reader loads no picture from this file" : why);
    return nullptr;
  }
  return reader;
}

// The header's properties, read as the image-properties dialog reads them; nothing (and the
// reason printed) when the reader rejects the header.
std::optional<TImageProperties> ReadProperties(const std::string& file, std::ostream& err) {
  auto reader = CreateReaderForFile(file);
  try {
    TFileStream stream(file);
    if (reader && reader->ReadProperties(stream, 0)) return reader->Properties();
  } catch (const std::exception& e) {
    Report(err, file, FailureMessage(e));
    return std::nullopt;
  }
  Report(err, file, "the reader rejects the header");
  return std::nullopt;
}

void WritePpm(const TBitmap& b, const std::string& file) {
  std::ofstream out(file, std::ios::binary);
  out << "P6\n" << b.Width() << ' ' << b.Height() << "\n255\n";
  std::vector<char> row(static_cast<size_t>(b.Width()) * 3);
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) {
      const TRGBQuad c = b.PixelColor(x, y);
      row[3 * x] = static_cast<char>(c.rgbRed);
      row[3 * x + 1] = static_cast<char>(c.rgbGreen);
      row[3 * x + 2] = static_cast<char>(c.rgbBlue);
    }
    out.write(row.data(), static_cast<std::streamsize>(row.size()));
  }
  if (!out) throw EStreamError("Cannot create file \"" + file + "\".");
}

}  // namespace

int RunInfo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1) {
    err << "usage: pixolet-cli info FILE\n";
    return 2;
  }
  // Decoded first, so that a file the reader cannot read prints the reader's own message.
  auto decoded = Load(args[0], err);
  if (!decoded) return 1;
  const auto properties = ReadProperties(args[0], err);
  if (!properties) return 1;
  const TImageProperties& p = *properties;
  out << "File\t" << args[0] << "\nType\t" << GetFileTypeDescription(args[0]) << "\nWidth\t"
      << p.Width << "\nHeight\t" << p.Height << "\nColor scheme\t" << ColorSchemeText(p.ColorScheme)
      << "\nBits per sample\t" << int(p.BitsPerSample) << "\nSamples per pixel\t"
      << int(p.SamplesPerPixel) << "\nBits per pixel\t" << BitsPerPixelText(p.BitsPerPixel)
      << "\nColors\t" << ColorCountText(p.BitsPerPixel) << "\nCompression\t"
      << CompressionText(p.Compression) << "\nGamma\t" << p.FileGamma << "\nResolution\t"
      << p.XResolution << " x " << p.YResolution << "\nInterlaced\t"
      << (p.Interlaced ? "yes" : "no") << "\nAlpha\t" << (p.HasAlpha ? "yes" : "no")
      << "\nOptions\t" << OptionsText(p.Options) << "\nVersion\t" << p.Version << '\n';
  out << "Image\t" << decoded->Width() << " x " << decoded->Height() << '\n';
  return 0;
}

namespace {

// Pictures the registry has no reader for go through the loader framework, then through the
// picture formats (wireless bitmaps).
bool LoadOther(const std::string& file, TBitmap& picture, std::ostream& err) {
  try {
    if (LowerExt(file) == ".dcom") {
      TDicomPixels dicom = LoadDicomFile(file);
      for (const std::string& m : dicom.Messages)
        err << "pixolet-cli: " << file << ": " << m << '\n';
      if (!dicom.Loaded && dicom.Messages.empty())
        err << "pixolet-cli: " << file << ": the file holds no picture\n";
      if (!dicom.Loaded) return false;
      picture = std::move(dicom.Bitmap);
      return true;
    }
    if (TPicture::FormatFor(ExtensionOf(file)) && !BitmapLoaders().FindLoader(ExtensionOf(file))) {
      TPicture any;
      any.LoadFromFile(file);
      any.Graphic()->AssignTo(picture);
      return true;
    }
    // Without a loader this says "Unsupported file format".
    TLinearBitmap linear;
    linear.LoadFromFile(file);
    linear.AssignToBitmap(picture);
    return true;
  } catch (const std::exception& e) {
    err << "pixolet-cli: " << file << ": " << FailureMessage(e) << '\n';
  }
  return false;
}

// .ppm is written here, .bmp by the bitmap itself (keeping alpha), the rest by the loader
// framework's writers.
void Save(TBitmap& picture, const std::string& file) {
  const std::string ext = LowerExt(file);
  if (ext == ".ppm") return WritePpm(picture, file);
  if (ext == ".bmp") return picture.SaveToFile(file);
  TLinearBitmap linear;
  LinearFromBitmap(picture, linear);
  linear.SaveToFile(file);
}

// The loaders with the program's plug-ins, closed again however the command ends.
struct TPlugInsOpen {
  TPlugInsOpen() {
    RegisterStandardLoaders();
    ImageDLLScan(paths::ExecutableDir());
  }
  ~TPlugInsOpen() { ImageDLLUnload(); }
  TPlugInsOpen(const TPlugInsOpen&) = delete;
  TPlugInsOpen& operator=(const TPlugInsOpen&) = delete;
};

}  // namespace

int RunDecode(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  if (args.size() != 2) {
    err << "usage: pixolet-cli decode FILE OUT\n";
    return 2;
  }
  const std::string& out = args[1];
  const TPlugInsOpen plugIns;
  const std::string outExt = LowerExt(out);
  if (outExt != ".ppm" && outExt != ".bmp" && !BitmapLoaders().FindSaver(ExtensionOf(out))) {
    err << "pixolet-cli decode: cannot write \"" << outExt << "\" files\n";
    return 2;
  }
  TBitmap picture;
  if (CreateReaderForFile(args[0])) {
    auto reader = Load(args[0], err);
    if (!reader) return 1;
    picture = std::move(static_cast<TBitmap&>(*reader));  // the pixels, not a copy
  } else if (!LoadOther(args[0], picture, err)) {
    return 1;
  }
  try {
    Save(picture, out);
  } catch (const std::exception& e) {
    err << "pixolet-cli: " << out << ": " << FailureMessage(e) << '\n';
    return 1;
  }
  return 0;
}

}  // namespace pixolet::cli
