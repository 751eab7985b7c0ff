/*
 * Holds pixolet-cli's command table and the pieces the commands share. PrintUsage walks the table
 * for the usage text, and FailureMessage turns a caught exception into the line printed for it. A
 * single function pointer, set once by SetMetafileStarter, is shared by StartMetafileDrawing and
 * StartGuiDrawing. RunKind is the one command whose body is here.
 */
#include "cli/Commands.h"

#include <new>

#include "platform/text/TextUtil.h"
#include "settings/FileKinds.h"

namespace pixolet::cli {

namespace {
// Null until SetMetafileStarter runs; while null, both start functions do nothing.
void (*gMetafileStarter)() = nullptr;
}  // namespace

const char ConvertUsage[] =
    "convert [--format bmp|jpg|tif] [--fit WxH] [--stretch] [--quality Q] [--filter N]\n"
    "          [--to FOLDER] [--naming 0|1|2 --prefix P --suffix S --digits D] [--collision 0..3]\n"
    "          [--no-rotate] [--exact] [--threads N] FILE...\n"
    "                   convert and resample pictures (naming: 0 replace extension, 1 append\n"
    "                   it, 2 numbered; collision: 0 overwrite, 1 auto rename, 2 make backup,\n"
    "                   3 don't process; --exact: JPEGs decoded whole, never reduced)";

const std::vector<Command>& Commands() {
  // Built once, on the first call; PrintUsage lists the commands in this order.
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
      {"play", "play FILE [--device NAME] [--seek SECONDS]  play an audio file to its end",
       RunPlay},
      {"convert", ConvertUsage, RunConvert},
      {"props", "props FILE       the image-properties dialog's texts, metadata and colour count",
       RunProps},
      {"extract", "extract FILE FOLDER [--as bmp|jpg|gif|ico]  every icon of an .exe, .dll, .icl",
       RunExtract},
      {"print", PrintCommandUsage, RunPrint},
      {"contact", ContactUsage, RunContact},
      {"album", AlbumUsage, RunAlbum},
      {"filelist", FileListUsage, RunFileList},
      {"transition",
       "transition NUMBER PERCENT OLD NEW OUT  one frame of slideshow transition 1-150 (0: none)",
       RunTransition},
  };
  return kCommands;
}

void PrintUsage(std::ostream& out) {
  out << "usage: pixolet-cli COMMAND [ARGS]\n";
  for (const Command& c : Commands()) out << "  " << c.usage << '\n';
}

std::string FailureMessage(const std::exception& e) {
  try {
    // Rethrows only when e carries a nested exception, so the recursion ends at the innermost one.
    // A nested value that is not a std::exception lands in catch (...), and e's own message is
    // used.
    std::rethrow_if_nested(e);
  } catch (const std::exception& inner) {
    return FailureMessage(inner);
  } catch (...) {
  }
  // Checked after unwrapping, so only an innermost bad_alloc becomes this text.
  if (dynamic_cast<const std::bad_alloc*>(&e)) return "Out of system resources";
  return e.what();
}

void SetMetafileStarter(void (*start)()) {
  gMetafileStarter = start;
}

void StartMetafileDrawing(const std::vector<std::string>& files) {
  if (!gMetafileStarter) return;
  for (const std::string& file : files) {
    const std::string ext = LowerExt(file);
    // Returns on the first metafile found, so the starter runs at most once per call.
    if (ext == ".wmf" || ext == ".emf") return gMetafileStarter();
  }
}

void StartGuiDrawing() {
  if (gMetafileStarter) gMetafileStarter();
}

int RunKind(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Exit code 2 means no name was given; otherwise each name gets one tab-separated line and the
  // command returns 0.
  if (args.empty()) {
    err << "pixolet-cli kind: name a file\n";
    return 2;
  }
  for (const auto& name : args)
    out << GetFileKind(name) << '\t' << GetFileTypeDescription(name) << '\t' << name << '\n';
  return 0;
}

}  // namespace pixolet::cli
