#pragma once
// The registry of picture file formats: an extension (upper-cased, without the dot), its
// description and the graphic class that reads it. Formats register at start-up; the last
// registration of an extension wins. Not thread-safe: register before pictures are loaded.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Graphic.h"

namespace pixolet {

using GraphicFactory = std::function<std::unique_ptr<TGraphic>()>;

struct TPictureFormat {
  std::string extension;  // upper case, no dot
  std::string description;
  GraphicFactory create;
  const void* owner;  // identifies the registering class for UnregisterGraphicClass
};

class TPicture {
 public:
  static void RegisterFileFormat(std::string_view extension, std::string_view description,
                                 GraphicFactory create, const void* owner);
  static void UnregisterGraphicClass(const void* owner);
  static const TPictureFormat* FormatFor(std::string_view extension);
  static std::vector<TPictureFormat> Formats();

  // Loads the file with the graphic class of its extension; throws EInvalidGraphic "Unknown
  // picture file extension (.<ext>)" when none is registered.
  void LoadFromFile(const std::filesystem::path& file);
  TGraphic* Graphic() const { return graphic_.get(); }

 private:
  std::unique_ptr<TGraphic> graphic_;
};

}  // namespace pixolet
