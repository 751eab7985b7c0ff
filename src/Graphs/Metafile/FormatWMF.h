#pragma once
// Windows metafiles (.wmf placeable and plain, .emf): the records are drawn by our own renderer
// (Graphs/Metafile) onto a white picture of the metafile's size at 96 pixels per inch, which
// becomes a 24-bit bitmap. Properties: scheme 0, bits per pixel 250 (vector graphic), width
// and height. A header asking for more than the canvas limit gives a smaller picture of the
// same proportions (MetaHeader.h).
//
// ReadProperties answers false for bytes that are not a metafile. LoadFromStream never throws
// for a bad file: a metafile that fails to load (not a metafile, a size beyond any drawing)
// leaves a 0 x 0 picture, and EmptyPictureReason() says why; damaged records are skipped. Text
// needs a QGuiApplication (fonts); without one it is left out. Lives in graphs_qt (it draws
// with Qt), so it joins the reader table at start-up through RegisterMetafileReader.

#include <string>

#include "Graphs/CommonGraphic.h"

namespace pixolet {

class TWMFGraphic : public TCommonGraphic {
 public:
  bool ReadProperties(TStream& stream, int imageIndex) override;
  void LoadFromStream(TStream& stream) override;

  // "Invalid EMF Image" and the like; empty after a good load.
  std::string EmptyPictureReason() const override { return failure_; }

 private:
  std::string failure_;
};

// Registers TWMFGraphic for ".wmf .emf". beforeCreate, when given, runs before each reader is
// made: a program without a window starts its offscreen QGuiApplication there, so that only
// metafile decodes pay for it. Call once at start-up, before any reader is created.
void RegisterMetafileReader(void (*beforeCreate)() = nullptr);

}  // namespace pixolet
