#include "cli/Commands.h"

#include "settings/FileKinds.h"

namespace pixolet::cli {

const std::vector<Command>& Commands() {
  static const std::vector<Command> kCommands = {
      {"kind", "kind NAME...     kind value and type description of each file name", RunKind},
      {"info", "info FILE        properties of a picture file and its decoded size", RunInfo},
      {"decode",
       "decode FILE OUT  the picture as OUT (.bmp, .ppm, .png, .pcx, .ico, .cur, .jpg, .jp2)",
       RunDecode},
      {"thumbs", "thumbs FOLDER [--size WxH]  build the thumbnails of a folder tree into the store",
       RunThumbs},
      {"thumb", "thumb FILE OUT [--size WxH] [--filter N]  one thumbnail (filter 0-6: resampled)",
       RunThumb},
  };
  return kCommands;
}

void PrintUsage(std::ostream& out) {
  out << "usage: pixolet-cli COMMAND [ARGS]\n";
  for (const Command& c : Commands()) out << "  " << c.usage << '\n';
}

int RunKind(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << "pixolet-cli kind: name a file\n";
    return 2;
  }
  for (const auto& name : args)
    out << GetFileKind(name) << '\t' << GetFileTypeDescription(name) << '\t' << name << '\n';
  return 0;
}

}  // namespace pixolet::cli
