// pixolet-cli transition: one frame of a slideshow transition from two pictures.

#include <exception>

#include "Graphs/ImageSource/BMPLoader.h"
#include "Graphs/ImageSource/LinearBitmap.h"
#include "Graphs/ImageSource/StandardLoaders.h"
#include "cli/Commands.h"
#include "cli/OptionValues.h"
#include "platform/text/TextUtil.h"
#include "tools/slideshow/SlideLoader.h"
#include "tools/slideshow/SlideSurface.h"

namespace pixolet::cli {

int RunTransition(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  int number = 0, percent = 0;
  // Exactly five arguments; a NUMBER outside 0 to 150 or a PERCENT outside 0 to 100 is a usage
  // error, exit code 2.
  if (args.size() != 5 || !ParseInt(args[0], 0, 150, number) ||
      !ParseInt(args[1], 0, 100, percent)) {
    err << "usage: pixolet-cli transition NUMBER PERCENT OLD NEW OUT  (NUMBER 0-150, PERCENT "
           "0-100)\n";
    return 2;
  }
  const std::string& outFile = args[4];
  // The old picture must load first, because the new one's request carries pictures[0]'s size. On
  // the first pass that size is still the empty bitmap's.
  TBitmap pictures[2];
  for (int i = 0; i < 2; ++i) {
    const std::string& file = args[2 + static_cast<size_t>(i)];
    // Metafile drawing is started for each file just before it loads.
    StartMetafileDrawing({file});
    try {
      // The old picture whole, the new one shrunk to it as a show shrinks it to the screen.
      const TSlideRequest request{file, pictures[0].Width(), pictures[0].Height(), i == 1};
      pictures[i] = LoadSlidePicture(request);
    } catch (const std::exception& e) {
      err << "pixolet-cli: " << file << ": " << FailureMessage(e) << '\n';
      return 1;
    }
  }
  try {
    // Both pictures are moved in. A failure to make or save the frame names the output file and
    // exits with code 1.
    TBitmap frame =
        SlideTransitionFrame(number, percent, std::move(pictures[0]), std::move(pictures[1]));
    if (LowerExt(outFile) == ".bmp") {
      frame.SaveToFile(outFile);
    } else {
      RegisterStandardLoaders();
      TLinearBitmap linear;
      LinearFromBitmap(frame, linear);
      linear.SaveToFile(outFile);
    }
  } catch (const std::exception& e) {
    err << "pixolet-cli: " << outFile << ": " << FailureMessage(e) << '\n';
    return 1;
  }
  return 0;
}

}  // namespace pixolet::cli
