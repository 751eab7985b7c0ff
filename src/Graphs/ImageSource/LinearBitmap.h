#pragma once
// The loader framework's image: unpadded top-down lines, 8-bit paletted (palette of 256
// blue-green-red entries) or 24-bit blue-green-red, with one spare byte after the last line.
// It is loaded and saved through the first registered TBitmapLoader that names the extension.
//
// Not thread-safe. The loader list is built once at start-up (RegisterStandardLoaders) and read
// afterwards.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Stream.h"

namespace pixolet {

class ELinearBitmap : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// No loader names the extension.
class EUnsupportedFileFormat : public ELinearBitmap {
 public:
  using ELinearBitmap::ELinearBitmap;
};

// A file that cannot be opened or created: "Error opening "<name>" - <system text>".
class EInOutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A platform colour: red in the low byte, then green, then blue.
using TColor = uint32_t;

// The 256 entries (i, i, i), blue-green-red.
const std::vector<uint8_t>& GrayRampPalette();

class TLinearBitmap {
 public:
  TLinearBitmap() = default;
  TLinearBitmap(const TLinearBitmap& other) { other.CopyTo(*this); }
  TLinearBitmap& operator=(const TLinearBitmap& other) {
    if (this != &other) other.CopyTo(*this);
    return *this;
  }

  int Width() const { return width_; }
  int Height() const { return height_; }
  TPixelFormat PixelFormat() const { return format_; }
  int BytesPerLine() const { return bytesPerLine_; }
  int64_t Size() const { return size_; }
  bool Present() const { return present_; }

  uint8_t* Map() { return map_.data(); }
  const uint8_t* Map() const { return map_.data(); }
  uint8_t* ScanLine(int y) { return map_.data() + static_cast<size_t>(y) * bytesPerLine_; }
  const uint8_t* ScanLine(int y) const {
    return map_.data() + static_cast<size_t>(y) * bytesPerLine_;
  }
  // 768 bytes, blue-green-red, while the bitmap is 8-bit; empty otherwise.
  uint8_t* Palette() { return palette_.data(); }
  const uint8_t* Palette() const { return palette_.data(); }
  bool HasPalette() const { return !palette_.empty(); }

  // Only pf8bit and pf24bit ("Unsupported pixel format"); positive sizes ("Invalid bitmap
  // size"). The pixels are not initialised. Nothing happens when all three are unchanged.
  void New(int width, int height, TPixelFormat format);
  void Clear();
  void CopyTo(TLinearBitmap& target) const;
  void Fill(uint8_t value);
  void FillColor(TColor color);
  // Resizes keeping the old lines at (xOffset, yOffset) over a fill of the colour.
  void ResizeCanvas(int width, int height, TColor fill, int xOffset, int yOffset);
  bool IsGrayScale() const;

  // From an 8- or 24-bit platform bitmap of at least 1 x 1 (anything else clears this one).
  void AssignFromBitmap(const TBitmap& bitmap);
  // Into a platform bitmap of the same format (an 8-bit source may go into a 24-bit target).
  void AssignToBitmap(TBitmap& bitmap) const;
  // Stretches the picture into the rectangle of the target.
  void Draw(TBitmap& target, const TRect& rect) const;

  // Through the registered loaders; see TBitmapLoader. The extension is given without the dot.
  void LoadFromFile(const std::filesystem::path& file);
  void SaveToFile(const std::filesystem::path& file) const;
  void LoadFromStream(TStream& stream, std::string_view extension);
  void SaveToStream(TStream& stream, std::string_view extension) const;

 private:
  int width_ = 0;
  int height_ = 0;
  TPixelFormat format_ = TPixelFormat::pfCustom;
  int bytesPerLine_ = 0;
  int64_t size_ = 0;
  bool present_ = false;
  std::vector<uint8_t> map_;
  std::vector<uint8_t> palette_;
};

// Capability flags of a loader.
enum : int {
  kLoadsStream = 1,
  kSavesStream = 2,
  kLoadsFile = 4,
  kSavesFile = 8,
};

// One file format of the framework. Extensions are given without the dot, in any case.
class TBitmapLoader {
 public:
  virtual ~TBitmapLoader() = default;
  // "*." plus the upper-cased extension occurs in the upper-cased filter (so a prefix of a
  // listed extension matches too); false for an empty extension.
  virtual bool CanLoad(std::string_view extension) const;
  virtual bool CanSave(std::string_view extension) const;
  // File-dialog filter text: description|patterns|description|patterns...
  virtual std::string LoadFilter() const { return {}; }
  virtual std::string SaveFilter() const { return LoadFilter(); }
  virtual int Capabilities() const { return kLoadsStream | kSavesStream; }
  // The base throws ELinearBitmap "Operation not supported".
  virtual void LoadFromStream(TStream& stream, std::string_view extension, TLinearBitmap& bitmap);
  virtual void SaveToStream(TStream& stream, std::string_view extension,
                            const TLinearBitmap& bitmap);
  virtual void LoadFromFile(const std::filesystem::path& file, std::string_view extension,
                            TLinearBitmap& bitmap);
  virtual void SaveToFile(const std::filesystem::path& file, std::string_view extension,
                          const TLinearBitmap& bitmap);
};

// The program's loader list: search in registration order, the first match wins.
class TBitmapLoaders {
 public:
  void Add(TBitmapLoader* loader);
  void Remove(TBitmapLoader* loader);
  int Count() const { return static_cast<int>(loaders_.size()); }
  TBitmapLoader* Loader(int index) const { return loaders_[index]; }
  TBitmapLoader* FindLoader(std::string_view extension) const;  // or nullptr
  TBitmapLoader* FindSaver(std::string_view extension) const;   // or nullptr

 private:
  std::vector<TBitmapLoader*> loaders_;
};

TBitmapLoaders& BitmapLoaders();

// The upper-cased text of an extension; the extension of a file name (after the last dot,
// without it).
std::string UpperExtension(std::string_view extension);
std::string ExtensionOf(const std::filesystem::path& file);

}  // namespace pixolet
