#pragma once
// TImagePrint: one print run of a list of pictures, several to a page in a grid of equal cells
// (TPageLayout), each fitted to its cell (small ones enlarged), aligned, optionally framed and
// captioned with up to three lines. Pictures are decoded for the pixels their cell needs at the
// printer's resolution, on the cores a few ahead of the one being drawn, so a run of hundreds of
// photos holds a few of them at a time.
// The object lives for one run. User-interface thread; needs a QGuiApplication.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/ToolProgress.h"
#include "tools/print/PrintCaptions.h"
#include "tools/print/PrintSettings.h"

namespace pixolet {

class TPrintTarget;

class TImagePrint {
 public:
  std::vector<std::string> Files;
  // Inches.
  float MarginLeft = 1.0f;
  float MarginTop = 1.0f;
  float MarginRight = 1.0f;
  float MarginBottom = 1.0f;
  float MarginBetween = 0.2f;
  uint8_t Layout = 0;   // index into kPrintLayouts
  int32_t Columns = 1;  // the custom layout's
  int32_t Rows = 1;
  TCaptionOptions Captions;
  bool ShowFrame = false;
  int32_t Align = 4;
  // Decoding threads; 0: one per core.
  int Threads = 0;

  // The job of the dialog's settings for files.
  static TImagePrint FromSettings(const TPrintSettings& settings, std::vector<std::string> files);

  // Prints every file on target: progress Begin("Printing ...", files, Cancel shown), a step
  // "Sending: name" per file. True when not cancelled; a cancelled document is aborted. Files
  // that do not load leave their cell empty. Errors of the device (a PDF file that cannot be
  // written) throw; the document is aborted then.
  bool Run(TPrintTarget& target, TToolProgress& progress);

  // Pages the last Run started.
  int Pages = 0;
};

}  // namespace pixolet
