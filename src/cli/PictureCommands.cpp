// pixolet-cli info and decode: the reader registry without a window.

#include <exception>
#include <fstream>

#include "Graphs/DICOM.h"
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

// Decodes the file; on failure prints the reader's message and returns nullptr.
std::unique_ptr<TCommonGraphic> load(const std::string& file, std::ostream& err,
                                     bool propertiesOnly = false) {
  auto reader = CreateReaderForFile(file);
  if (!reader) {
    err << "pixolet-cli: " << file << ": no reader for \"" << LowerExt(file) << "\" files\n";
    return nullptr;
  }
  try {
    TFileStream stream(file);
    if (propertiesOnly) {
      reader->ReadProperties(stream, 0);
    } else {
      reader->LoadFromStream(stream);
    }
    return reader;
  } catch (const std::exception& e) {
    err << "pixolet-cli: " << file << ": " << e.what() << '\n';
    return nullptr;
  }
}

void writePPM(const TBitmap& b, const std::string& file) {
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
  auto reader = load(args[0], err, true);
  if (!reader) return 1;
  const TImageProperties p = reader->Properties();
  out << "File\t" << args[0] << "\nType\t" << GetFileTypeDescription(args[0]) << "\nWidth\t"
      << p.Width << "\nHeight\t" << p.Height << "\nColor scheme\t" << ColorSchemeText(p.ColorScheme)
      << "\nBits per sample\t" << int(p.BitsPerSample) << "\nSamples per pixel\t"
      << int(p.SamplesPerPixel) << "\nBits per pixel\t" << BitsPerPixelText(p.BitsPerPixel)
      << "\nColors\t" << ColorCountText(p.BitsPerPixel) << "\nCompression\t"
      << CompressionText(p.Compression) << "\nGamma\t" << p.FileGamma << "\nResolution\t"
      << p.XResolution << " x " << p.YResolution << "\nInterlaced\t"
      << (p.Interlaced ? "yes" : "no") << "\nAlpha\t" << (p.HasAlpha ? "yes" : "no")
      << "\nOptions\t" << OptionsText(p.Options) << "\nVersion\t" << p.Version << '\n';
  auto decoded = load(args[0], err);
  if (!decoded) return 1;
  out << "Image\t" << decoded->Width() << " x " << decoded->Height() << '\n';
  return 0;
}

namespace {

// Pictures the registry has no reader for go through the loader framework, then through the
// picture formats (wireless bitmaps).
bool loadOther(const std::string& file, TBitmap& picture, std::ostream& err) {
  try {
    if (LowerExt(file) == ".dcom") {
      TDicomPixels dicom = LoadDicomFile(file);
      for (const std::string& m : dicom.Messages)
        err << "pixolet-cli: " << file << ": " << m << '\n';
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
    err << "pixolet-cli: " << file << ": " << e.what() << '\n';
  }
  return false;
}

// .ppm is written here, .bmp by the bitmap itself (keeping alpha), the rest by the loader
// framework's writers.
void save(TBitmap& picture, const std::string& file) {
  const std::string ext = LowerExt(file);
  if (ext == ".ppm") return writePPM(picture, file);
  if (ext == ".bmp") return picture.SaveToFile(file);
  TLinearBitmap linear;
  LinearFromBitmap(picture, linear);
  linear.SaveToFile(file);
}

}  // namespace

int RunDecode(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  if (args.size() != 2) {
    err << "usage: pixolet-cli decode FILE OUT\n";
    return 2;
  }
  const std::string& out = args[1];
  RegisterStandardLoaders();
  ImageDLLScan(paths::executableDir());
  const std::string outExt = LowerExt(out);
  if (outExt != ".ppm" && outExt != ".bmp" && !BitmapLoaders().FindSaver(ExtensionOf(out))) {
    err << "pixolet-cli decode: cannot write \"" << outExt << "\" files\n";
    return 2;
  }
  TBitmap picture;
  if (CreateReaderForFile(args[0])) {
    auto reader = load(args[0], err);
    if (!reader) return 1;
    picture = *reader;
  } else if (!loadOther(args[0], picture, err)) {
    return 1;
  }
  try {
    save(picture, out);
  } catch (const std::exception& e) {
    err << "pixolet-cli: " << out << ": " << e.what() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace pixolet::cli
