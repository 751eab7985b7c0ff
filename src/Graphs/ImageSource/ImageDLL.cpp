/*
 * Loads image codec plug-ins (shared libraries exporting load, save and free functions, plus
 * optional filter strings) and presents them all as one TBitmapLoader. AddLibrary opens a library,
 * looks up its exports, stores it in libraries_ and registers every extension in its load filter
 * with TPicture under one owner token. LoadFromFile and SaveToFile use the first library whose
 * filter names the extension, and exchange pixels with it through a TImageContainer. ImageDLLScan
 * fills the process-wide loader from three folders. ImageDLLUnload first unregisters the graphic
 * classes and then closes the libraries. The plug-in's result codes become std::runtime_error
 * messages.
 */
#include "Graphs/ImageSource/ImageDLL.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <stdexcept>

#include "ImagePlugin.h"
#include "platform/graphics/Picture.h"
#include "platform/text/TextUtil.h"

namespace pixolet {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Raise(const std::string& message) {
  throw std::runtime_error(message);
}

bool FilterNames(const std::string& filter, std::string_view extension) {
  return !extension.empty() &&
         AsciiUpper(filter).find("*." + AsciiUpper(extension)) != std::string::npos;
}

// The plain name first, then the decorated one.
void* FindExport(void* handle, const char* plain, const char* decorated) {
  void* address = dlsym(handle, plain);
  return address ? address : dlsym(handle, decorated);
}

// A missing export or a null result gives an empty filter. The text is copied at once into the
// std::string.
std::string FilterText(void* address) {
  if (!address) return {};
  const char* text = reinterpret_cast<TLibGetFilter>(address)();
  return text ? text : "";
}

std::string Joined(const std::vector<TImageDLLInfo>& libraries,
                   std::string TImageDLLInfo::*filter) {
  // Example: filters "A|*.a", "" and "B|*.b" join to "A|*.a|B|*.b".
  std::string joined;
  for (const TImageDLLInfo& info : libraries) {
    // An empty filter would leave an unpaired "|" in a file dialog's list.
    if ((info.*filter).empty()) continue;
    if (!joined.empty()) joined += '|';
    joined += info.*filter;
  }
  return joined;
}

// Every "*." of the upper-cased filter followed by letters, digits and underscores, each
// extension once.
std::vector<std::string> FilterExtensions(const std::string& filter) {
  // Example: "Targa (*.tga)|*.tga;*.TGA" becomes "TARGA (*.TGA)|*.TGA;*.TGA|", which yields the
  // single extension "TGA". "*.*" yields an empty extension, which is skipped.
  const std::string text = AsciiUpper(filter) + "|";
  std::vector<std::string> extensions;
  for (size_t at = text.find("*."); at != std::string::npos; at = text.find("*.", at + 2)) {
    size_t end = at + 2;
    while (end < text.size() &&
           (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
      ++end;
    std::string extension = text.substr(at + 2, end - at - 2);
    if (!extension.empty() &&
        std::find(extensions.begin(), extensions.end(), extension) == extensions.end())
      extensions.push_back(std::move(extension));
  }
  return extensions;
}

const void* GraphicOwner() {
  // The address of this static char is a unique token shared by every registration, which lets
  // ImageDLLUnload remove them all at once.
  static const char owner = 0;
  return &owner;
}

void RegisterExtensions(const TImageDLLInfo& info) {
  // Each extension is registered with the extension itself as its description, and with a factory
  // that makes a TImageDLLGraphic.
  for (const std::string& extension : FilterExtensions(info.LoadFilter))
    TPicture::RegisterFileFormat(
        extension, extension, [] { return std::make_unique<TImageDLLGraphic>(); }, GraphicOwner());
}

[[noreturn]] void RaiseLoadResult(int result) {
  // Raise never returns, so no case falls through to the next.
  switch (result) {
    case IMAGE_CANNOT_OPEN:
      Raise("Unable to open file");
    case IMAGE_BAD_DATA:
      Raise("Error in bitmap data");
    case IMAGE_UNSUPPORTED_PIXELS:
      Raise("Unsupported pixel format");
    default:
      Raise("Error in bitmap data: " + std::to_string(result));
  }
}

[[noreturn]] void RaiseSaveResult(int result) {
  switch (result) {
    case IMAGE_CANNOT_OPEN:
      Raise("Unable to open file");
    case IMAGE_BAD_DATA:
      Raise("Error encoding image");
    case IMAGE_UNSUPPORTED_PIXELS:
      Raise("Unsupported pixel format");
    case IMAGE_CANNOT_CLOSE:
      Raise("Unable to close file");
    default:
      Raise("Error writing image file: " + std::to_string(result));
  }
}

// Copies the container's picture into the bitmap: one block for interleaved 8-bit or 24-bit
// data, plane by plane (at most three) for planes stored one after another.
void CopyPicture(const TImageContainer& image, TLinearBitmap& bitmap) {
  // Example of planar data: with 3 planes of a 2 × 2 image, plane 1 holds bytes 4..7 and goes to
  // out[1], out[4], out[7] and out[10].
  const int planes = image.PixelType & IMAGE_PLANES_MASK;
  if (planes == 0) Raise("Unsupported bitmap format");
  bitmap.New(image.Width, image.Height, planes == 1 ? TPixelFormat::pf8bit : TPixelFormat::pf24bit);
  // With two planes the third byte of each pixel is never written, so the bitmap is zeroed first.
  if (planes == 2) bitmap.Fill(0);
  // A plug-in that reports success without pixels would otherwise crash the program.
  if (!image.Pixels) Raise("Error in bitmap data");
  const auto* pixels = static_cast<const uint8_t*>(image.Pixels);
  // Types 1 and 3 are interleaved 8-bit and 24-bit data, copied as one block of the bitmap's size.
  if (image.PixelType == 1 || image.PixelType == 3) {
    std::memcpy(bitmap.Map(), pixels, static_cast<size_t>(bitmap.Size()));
  } else if (!(image.PixelType & IMAGE_PLANAR)) {
    Raise("Unsupported pixel format");
  } else {
    const size_t count = static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height);
    const int step = planes == 1 ? 1 : 3;
    uint8_t* out = bitmap.Map();
    for (int p = 0; p < std::min(planes, 3); ++p) {
      const uint8_t* plane = pixels + count * p;
      for (size_t i = 0; i < count; ++i) out[i * step + p] = plane[i];
    }
  }
  if (planes == 1) {
    const auto* palette =
        image.Palette ? static_cast<const uint8_t*>(image.Palette) : GrayRampPalette().data();
    std::memcpy(bitmap.Palette(), palette, 768);
  }
  // The first three planes are already in the bitmap when this throws, so the caller gets the
  // partial picture together with the error.
  if (planes > 3)
    Raise("The image contains " + std::to_string(planes) + " color planes, only 3 were loaded");
}

}  // namespace

std::string TImageDLLLoader::LoadFilter() const {
  return Joined(libraries_, &TImageDLLInfo::LoadFilter);
}

std::string TImageDLLLoader::SaveFilter() const {
  return Joined(libraries_, &TImageDLLInfo::SaveFilter);
}

void TImageDLLLoader::LoadFromFile(const fs::path& file, std::string_view extension,
                                   TLinearBitmap& bitmap) {
  auto library = std::find_if(libraries_.begin(), libraries_.end(), [&](const TImageDLLInfo& i) {
    return FilterNames(i.LoadFilter, extension);
  });
  if (library == libraries_.end()) Raise("Unsupported file format");
  // The plug-in takes mutable char pointers, so the options, file name and extension are handed
  // over in local, writable buffers.
  char options[1] = "";
  TImageContainer image{};
  image.Options = options;
  std::string name = file.string();
  std::string ext(extension);
  const int result = library->LoadImage(name.data(), ext.data(), &image);
  if (result != IMAGE_OK) RaiseLoadResult(result);
  // The plug-in's buffers are freed whatever happens below.
  struct Release {
    TLibFreeImage free;
    TImageContainer* image;
    ~Release() { free(image); }
  } release{library->FreeImage, &image};
  CopyPicture(image, bitmap);
}

void TImageDLLLoader::SaveToFile(const fs::path& file, std::string_view extension,
                                 const TLinearBitmap& bitmap) {
  auto library = std::find_if(libraries_.begin(), libraries_.end(), [&](const TImageDLLInfo& i) {
    return FilterNames(i.SaveFilter, extension);
  });
  if (library == libraries_.end()) Raise("Unsupported file format");
  const TPixelFormat format = bitmap.PixelFormat();
  if (format != TPixelFormat::pf8bit && format != TPixelFormat::pf24bit)
    Raise("Unsupported pixel format");
  char options[1] = "";
  TImageContainer image{};
  image.Width = bitmap.Width();
  image.Height = bitmap.Height();
  // The pixels are passed as unpadded lines of Width pixels, with types 1 and 3 marking
  // interleaved 8-bit and 24-bit data, the same types CopyPicture copies in one block.
  image.PixelsPerLine = bitmap.Width();
  image.PixelType = format == TPixelFormat::pf8bit ? 1 : 3;
  // The plug-in reads the buffers only.
  image.Pixels = const_cast<uint8_t*>(bitmap.Map());
  image.Palette = format == TPixelFormat::pf8bit ? const_cast<uint8_t*>(bitmap.Palette()) : nullptr;
  image.Options = options;
  std::string name = file.string();
  std::string ext(extension);
  const int result = library->SaveImage(name.data(), ext.data(), &image);
  if (result != IMAGE_OK) RaiseSaveResult(result);
}

bool TImageDLLLoader::AddLibrary(const fs::path& file) {
  std::error_code error;
  // The canonical path makes the same library, reached through a relative path or a link, compare
  // equal to one already added, so it is not loaded twice.
  const fs::path real = fs::canonical(file, error);
  if (error) return false;
  for (const TImageDLLInfo& info : libraries_)
    if (info.File == real) return false;
  // RTLD_NOW resolves all of the library's symbols when it is opened, so missing dependencies fail
  // here rather than at the first call. RTLD_LOCAL keeps its symbols from other libraries.
  void* handle = dlopen(real.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return false;
  TImageDLLInfo info;
  info.Handle = handle;
  info.File = real;
  info.LoadImage = reinterpret_cast<TLibLoadImage>(
      FindExport(handle, "LibLoadImage", IMAGE_PLUGIN_DECORATED_LOAD));
  info.SaveImage = reinterpret_cast<TLibSaveImage>(
      FindExport(handle, "LibSaveImage", IMAGE_PLUGIN_DECORATED_SAVE));
  info.FreeImage = reinterpret_cast<TLibFreeImage>(
      FindExport(handle, "LibFreeImage", IMAGE_PLUGIN_DECORATED_FREE));
  // Load, save and free are required; a library missing any of them is closed and refused. The two
  // filter exports are optional.
  if (!info.LoadImage || !info.SaveImage || !info.FreeImage) {
    dlclose(handle);
    return false;
  }
  info.LoadFilter =
      FilterText(FindExport(handle, "LibGetLoadFilter", IMAGE_PLUGIN_DECORATED_LOAD_FILTER));
  info.SaveFilter =
      FilterText(FindExport(handle, "LibGetSaveFilter", IMAGE_PLUGIN_DECORATED_SAVE_FILTER));
  libraries_.push_back(std::move(info));
  RegisterExtensions(libraries_.back());
  return true;
}

void TImageDLLLoader::UnloadAll() {
  // Picture registrations are left in place here; ImageDLLUnload removes them before calling this.
  for (TImageDLLInfo& info : libraries_) dlclose(info.Handle);
  libraries_.clear();
}

TImageDLLLoader& ImageDLLLoader() {
  static TImageDLLLoader loader;
  return loader;
}

bool ImageDLLScan(const fs::path& folder) {
  // The given folder, its "plugins" subfolder and the "lib/pixolet/plugins" folder beside it. A
  // folder that cannot be read yields no entries, because the error_code form of the iterator is
  // used.
  const fs::path folders[] = {folder, folder / "plugins",
                              folder / ".." / "lib" / "pixolet" / "plugins"};
  bool accepted = false;
  for (const fs::path& dir : folders) {
    std::error_code error;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir, error))
      if (entry.path().extension() == ".so" && entry.is_regular_file(error))
        files.push_back(entry.path());
    // Name order, so that the first library to name an extension is always the same one.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files)
      if (ImageDLLLoader().AddLibrary(file)) accepted = true;
  }
  // True when at least one new library was accepted; scanning again finds nothing new for files
  // already added.
  return accepted;
}

void ImageDLLUnload() {
  // The graphic classes are unregistered before the libraries are closed, the reverse of the order
  // in which AddLibrary registers them.
  TPicture::UnregisterGraphicClass(GraphicOwner());
  ImageDLLLoader().UnloadAll();
}

}  // namespace pixolet
