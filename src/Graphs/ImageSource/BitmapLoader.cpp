/*
 * Keeps the list of format loaders and gives TLinearBitmap its file and stream entry points, which
 * send each request to a loader chosen by file extension. A loader claims an extension when its
 * filter text contains "*.EXT" in any letter case. The base loader's I/O methods all throw
 * "Operation not supported", so a subclass overrides the methods whose Capabilities flags it sets.
 * LoadFromFile and SaveToFile take the extension after the last dot, pick the first registered
 * loader that claims it, use the loader's own file routine if it has one and otherwise go through
 * a stream. BitmapLoaders() returns one list shared by all callers.
 */
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "Graphs/ImageSource/LinearBitmap.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/TextUtil.h"

namespace pixolet {

namespace {

[[noreturn]] void NotSupported() {
  throw ELinearBitmap("Operation not supported");
}

// An empty extension is refused because the search text "*." alone would match every filter.
// Example: filter "Windows bitmap (*.bmp)|*.bmp" and extension "Bmp" give the search text "*.BMP",
// which is found.
bool FilterNames(std::string_view filter, std::string_view extension) {
  if (extension.empty()) return false;
  return AsciiUpper(filter).find("*." + AsciiUpper(extension)) != std::string::npos;
}

[[noreturn]] void OpenFailed(const std::filesystem::path& file, const std::string& reason) {
  throw EInOutError("Error opening \"" + file.string() + "\" - " + reason);
}

}  // namespace

std::string UpperExtension(std::string_view extension) {
  return AsciiUpper(extension);
}

// Only the file name is searched, so a dot in a folder name is never taken. "photo.tar.bmp" gives
// "bmp", ".bashrc" gives "bashrc", and "README" gives an empty string, which FilterNames rejects.
std::string ExtensionOf(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

bool TBitmapLoader::CanLoad(std::string_view extension) const {
  return FilterNames(LoadFilter(), extension);
}

bool TBitmapLoader::CanSave(std::string_view extension) const {
  return FilterNames(SaveFilter(), extension);
}

// These defaults throw, so a loader whose Capabilities name a file or stream operation must
// override the matching method.
void TBitmapLoader::LoadFromStream(TStream&, std::string_view, TLinearBitmap&) {
  NotSupported();
}
void TBitmapLoader::SaveToStream(TStream&, std::string_view, const TLinearBitmap&) {
  NotSupported();
}
void TBitmapLoader::LoadFromFile(const std::filesystem::path&, std::string_view, TLinearBitmap&) {
  NotSupported();
}
void TBitmapLoader::SaveToFile(const std::filesystem::path&, std::string_view,
                               const TLinearBitmap&) {
  NotSupported();
}

// Duplicates are not checked. A loader added twice is found at its first position, and Remove
// erases every copy because std::erase removes all equal pointers. The list stores the pointers
// only and Remove does not delete anything.
void TBitmapLoaders::Add(TBitmapLoader* loader) {
  loaders_.push_back(loader);
}

void TBitmapLoaders::Remove(TBitmapLoader* loader) {
  std::erase(loaders_, loader);
}

TBitmapLoader* TBitmapLoaders::FindLoader(std::string_view extension) const {
  // The first loader in insertion order wins, so the order of Add calls decides which loader
  // handles an extension that two loaders both claim.
  for (TBitmapLoader* loader : loaders_)
    if (loader->CanLoad(extension)) return loader;
  return nullptr;
}

TBitmapLoader* TBitmapLoaders::FindSaver(std::string_view extension) const {
  for (TBitmapLoader* loader : loaders_)
    if (loader->CanSave(extension)) return loader;
  return nullptr;
}

TBitmapLoaders& BitmapLoaders() {
  // A function-local static, built on the first call.
  static TBitmapLoaders list;
  return list;
}

namespace {

TBitmapLoader& LoaderFor(std::string_view extension) {
  TBitmapLoader* loader = BitmapLoaders().FindLoader(extension);
  if (!loader) throw EUnsupportedFileFormat("Unsupported file format");
  return *loader;
}

TBitmapLoader& SaverFor(std::string_view extension) {
  TBitmapLoader* loader = BitmapLoaders().FindSaver(extension);
  if (!loader) throw EUnsupportedFileFormat("Unsupported file format");
  return *loader;
}

}  // namespace

void TLinearBitmap::LoadFromFile(const std::filesystem::path& file) {
  if (file.empty()) throw ELinearBitmap("No file name");
  const std::string extension = ExtensionOf(file);
  TBitmapLoader& loader = LoaderFor(extension);
  // Clear runs only after a loader has been found, so an unsupported extension leaves the bitmap
  // as it was. A failure inside the loader leaves it cleared.
  Clear();
  // When both flags are set, the file routine is used in preference to the stream.
  if (loader.Capabilities() & kLoadsFile) {
    loader.LoadFromFile(file, extension, *this);
  } else if (loader.Capabilities() & kLoadsStream) {
    // This opens the file once just to report the system's error text (read from errno right after
    // the failed open) in the "Error opening" message, before the stream is built.
    std::ifstream probe(file, std::ios::binary);
    if (!probe) OpenFailed(file, std::strerror(errno));
    probe.close();
    TFileStream stream(file);
    loader.LoadFromStream(stream, extension, *this);
  } else {
    throw ELinearBitmap("Unsupported file format");
  }
}

// The picture is written whole into memory and then replaces the file in one step, so a
// failed save never leaves a damaged file behind.
void TLinearBitmap::SaveToFile(const std::filesystem::path& file) const {
  if (file.empty()) throw ELinearBitmap("No file name");
  const std::string extension = ExtensionOf(file);
  TBitmapLoader& loader = SaverFor(extension);
  if (loader.Capabilities() & kSavesFile) {
    loader.SaveToFile(file, extension, *this);
  } else if (loader.Capabilities() & kSavesStream) {
    TMemoryStream stream;
    loader.SaveToStream(stream, extension, *this);
    const auto& bytes = stream.Data();
    try {
      // Any std::system_error from the write is turned into the same "Error opening" EInOutError
      // that a load reports, carrying the error code's message.
      WriteFileAtomically(file, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    } catch (const std::system_error& e) {
      OpenFailed(file, e.code().message());
    }
  } else {
    throw ELinearBitmap("Unsupported file format");
  }
}

// The stream forms take the extension from the caller and do not Clear the bitmap first; the
// loader decides what happens to its old contents.
void TLinearBitmap::LoadFromStream(TStream& stream, std::string_view extension) {
  LoaderFor(extension).LoadFromStream(stream, extension, *this);
}

void TLinearBitmap::SaveToStream(TStream& stream, std::string_view extension) const {
  SaverFor(extension).SaveToStream(stream, extension, *this);
}

}  // namespace pixolet
