#pragma once
// Image plug-in libraries: shared objects with the five exports of plugins/ImagePlugin.h.
// ImageDLLScan loads the libraries of the program's folders; TImageDLLLoader, the first loader
// of the list, serves every extension their filters name (loading and saving named files
// only); each extension a plug-in can load becomes a picture format of TImageDLLGraphic.
//
// Not thread-safe: scan and unload from the user-interface thread, before and after pictures
// are loaded. Plug-in failures are raised as std::runtime_error with the fixed messages.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "Graphs/ImageSource/LinearBitmap.h"
#include "Graphs/ImageSource/LinearGraphic.h"

struct TImageContainer;

namespace pixolet {

using TLibLoadImage = int (*)(char* fileName, char* extension, TImageContainer* image);
using TLibSaveImage = int (*)(char* fileName, char* extension, TImageContainer* image);
using TLibFreeImage = int (*)(TImageContainer* image);
using TLibGetFilter = char* (*)();

// One accepted library.
struct TImageDLLInfo {
  void* Handle = nullptr;  // dlopen handle
  std::string LoadFilter;
  std::string SaveFilter;
  TLibLoadImage LoadImage = nullptr;
  TLibSaveImage SaveImage = nullptr;
  TLibFreeImage FreeImage = nullptr;
  std::filesystem::path File;  // the real path, so a library is loaded once
};

class TImageDLLLoader : public TBitmapLoader {
 public:
  // The filters of all libraries joined by "|".
  std::string LoadFilter() const override;
  std::string SaveFilter() const override;
  int Capabilities() const override { return kLoadsFile | kSavesFile; }
  void LoadFromFile(const std::filesystem::path& file, std::string_view extension,
                    TLinearBitmap& bitmap) override;
  void SaveToFile(const std::filesystem::path& file, std::string_view extension,
                  const TLinearBitmap& bitmap) override;

  // Opens the library; a library that cannot be opened, lacks LibLoadImage, LibSaveImage or
  // LibFreeImage, or is loaded already is not kept. True when kept.
  bool AddLibrary(const std::filesystem::path& file);
  // Closes every library.
  void UnloadAll();
  const std::vector<TImageDLLInfo>& Libraries() const { return libraries_; }

 private:
  std::vector<TImageDLLInfo> libraries_;
};

// The program's plug-in loader (RegisterStandardLoaders puts it first in the list).
TImageDLLLoader& ImageDLLLoader();

// Loads the "*.so" files of the folder (the program's folder), of its "plugins" folder and of
// ../lib/pixolet/plugins beside it (the installed layout), registering the extensions of each
// accepted library as picture formats. True when this call accepted at least one library.
bool ImageDLLScan(const std::filesystem::path& folder);

// At exit: unregisters the picture formats of the plug-ins and closes the libraries.
void ImageDLLUnload();

// A picture format of a plug-in: files go through the linear bitmap's loader search.
class TImageDLLGraphic : public TLinearGraphic {
 public:
  void LoadFromFile(const std::filesystem::path& file) override { bitmap_.LoadFromFile(file); }
  void SaveToFile(const std::filesystem::path& file) const override { bitmap_.SaveToFile(file); }
};

}  // namespace pixolet
