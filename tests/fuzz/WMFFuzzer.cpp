// Metafiles, WMF and EMF (one reader reads both). Under libFuzzer a QGuiApplication on the
// offscreen platform lets text records reach the font code; the replay runs without one.
#include <QGuiApplication>

#include "FuzzTarget.h"
#include "GraphicFuzz.h"
#include "Graphs/Metafile/FormatWMF.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pixolet::fuzz::LoadPicture<pixolet::TWMFGraphic>(data, size);
  return 0;
}
