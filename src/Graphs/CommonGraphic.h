#pragma once
// The base of every reader: a TBitmap that can read its properties from a file's header and
// decode the file into its pixels. A reader object lives for one load and is not reused after
// a failure.
//
// LoadFromStream (per reader) remembers the stream position, calls ReadProperties(stream, 0),
// returns to the position and decodes. ReadProperties resets Properties() (all zero, FileGamma
// 1.0) and returns whether the header is usable; it never allocates picture memory.
// Throws EInvalidGraphic, EColorConversionError, EGraphicCompression, EOutOfResources.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "Graphs/ColorManager.h"
#include "Graphs/ImageProperties.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ByteReader.h"

namespace pixolet {

class TCommonGraphic : public TBitmap {
 public:
  TCommonGraphic() = default;

  virtual bool ReadProperties(TStream& stream, int imageIndex);

  // Copies the properties too when the source is a reader.
  void Assign(const TBitmap& source) override;

  // Why the last load left an empty picture without raising, for the readers that are specified
  // to load nothing for some files (a metafile that fails); empty when the reader cannot say.
  virtual std::string EmptyPictureReason() const { return {}; }

  const TImageProperties& Properties() const { return properties_; }
  TColorManager& ColorManager() { return colorManager_; }

  // The file name the registry gave (readers that need sibling files use it).
  const std::filesystem::path& FileName() const { return fileName_; }
  void SetFileName(std::filesystem::path name) { fileName_ = std::move(name); }

  // Opens the file and calls LoadFromStream.
  void LoadFromFile(const std::filesystem::path& file);

 protected:
  // The frame of a ReadProperties: resets the properties and gives parse a reader over the
  // stream's bytes; a header that parse rejects (EInvalidGraphic, or a read past the end)
  // answers false. The stream's position is left where it was.
  bool ParseProperties(TStream& stream, int imageIndex,
                       const std::function<void(ByteReader&)>& parse);
  // The start of a LoadFromStream: the header must be usable, else "Invalid <format> Image".
  // The stream's position is left where it was.
  void RequireProperties(TStream& stream, std::string_view format);

  // Sets the bitmap to the manager's target format and the given size (checked against the
  // pixel limit).
  void PrepareBitmap(int width, int height);

  TImageProperties properties_;
  TColorManager colorManager_;
  std::filesystem::path fileName_;
  int64_t basePosition_ = 0;
};

}  // namespace pixolet
