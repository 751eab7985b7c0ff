// pixolet-cli info and decode: the reader registry without a window.

#include <exception>
#include <fstream>

#include "Graphs/GraphicRegistry.h"
#include "cli/Commands.h"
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

int RunDecode(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  if (args.size() != 2) {
    err << "usage: pixolet-cli decode FILE OUT\n";
    return 2;
  }
  const std::string ext = LowerExt(args[1]);
  if (ext != ".bmp" && ext != ".ppm") {
    err << "pixolet-cli decode: OUT must end in .bmp or .ppm\n";
    return 2;
  }
  auto reader = load(args[0], err);
  if (!reader) return 1;
  try {
    if (ext == ".bmp")
      reader->SaveToFile(args[1]);
    else
      writePPM(*reader, args[1]);
  } catch (const std::exception& e) {
    err << "pixolet-cli: " << args[1] << ": " << e.what() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace pixolet::cli
