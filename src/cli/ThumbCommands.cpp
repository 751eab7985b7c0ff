// pixolet-cli thumbs and thumb: the thumbnail builder and the thumbnail makers without a window.

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "Graphs/ImageSource/BMPLoader.h"
#include "Graphs/ImageSource/LinearBitmap.h"
#include "Graphs/ImageSource/StandardLoaders.h"
#include "browse/scan/ThumbMaker.h"
#include "browse/store/ThumbDataClient.h"
#include "cli/Commands.h"
#include "platform/fs/FolderPath.h"
#include "platform/paths/Paths.h"
#include "platform/text/TextUtil.h"
#include "settings/FileKinds.h"

namespace pixolet::cli {

namespace {

namespace fs = std::filesystem;

// "--size WxH" and "--filter N" among the arguments; the rest are positional.
struct ThumbArgs {
  // The arguments that are not options, in order: RunThumbs takes exactly one, RunThumb two.
  std::vector<std::string> positional;
  // Without "--size" the thumbnail is 100 x 100.
  int width = 100, height = 100;
  // -1 means no "--filter" was given: RunThumbs refuses any filter, and RunThumb uses LoadFitted
  // only when it is 0 or more.
  int filter = -1;
  // Once false it stays false, whatever later arguments bring.
  bool ok = true;
};

// An option takes the next argument as its value only when one follows; a trailing "--size" falls
// to the "--" branch and fails. Example: {"a.jpg", "--size", "64x48"} gives positional {"a.jpg"}
// at 64 x 48.
ThumbArgs ParseThumbArgs(const std::vector<std::string>& args) {
  ThumbArgs a;
  for (size_t i = 0; i < args.size(); ++i) {
    if ((args[i] == "--size" || args[i] == "--filter") && i + 1 < args.size()) {
      const std::string& v = args[++i];
      // i was advanced when v was taken, so args[i - 1] is the option's name.
      if (args[i - 1] == "--filter") {
        a.ok =
            a.ok && std::sscanf(v.c_str(), "%d", &a.filter) == 1 && a.filter >= 0 && a.filter <= 6;
      } else {
        // Both numbers are needed: "64" alone converts one value and fails, and so do zero or
        // negative sizes.
        a.ok = a.ok && std::sscanf(v.c_str(), "%dx%d", &a.width, &a.height) == 2 && a.width > 0 &&
               a.height > 0;
      }
    } else if (args[i].starts_with("--")) {
      // Catches unknown options and a known option with no value after it.
      a.ok = false;
    } else {
      a.positional.push_back(args[i]);
    }
  }
  return a;
}

// The folder as the view names it (absolute, without "." or ".." parts or a trailing slash), so
// that the rows stored are the ones the view finds; empty when it is no folder.
std::string ViewFolderPath(const std::string& typed) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(typed, ec);
  // A failure to make the path absolute or to see a folder returns empty, which RunThumbs reports
  // as no such folder.
  if (ec || !fs::is_directory(absolute, ec)) return {};
  return NormalFolderPath(absolute.string());
}

}  // namespace

int RunThumbs(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const ThumbArgs a = ParseThumbArgs(args);
  // A filter is only for the single-file thumb command, so thumbs refuses it as a usage error,
  // exit code 2.
  if (!a.ok || a.positional.size() != 1 || a.filter >= 0) {
    err << "usage: pixolet-cli thumbs FOLDER [--size WxH]\n";
    return 2;
  }
  const std::string folder = ViewFolderPath(a.positional[0]);
  if (folder.empty()) {
    err << "pixolet-cli: " << a.positional[0] << ": no such folder\n";
    return 1;
  }
  // The time covers opening the store, collecting, building and closing the folder.
  const auto start = std::chrono::steady_clock::now();
  TThumbDataClient store(paths::ThumbStoreDir());
  TThumbnailBuilder builder;
  builder.Store = &store;
  builder.RootFolder = folder;
  builder.ThumbWidth = a.width;
  builder.ThumbHeight = a.height;
  // Files must be collected before StartMetafileDrawing can see them. That call comes before
  // BuildAll, so the metafile drawing is ready before any decode worker needs it.
  builder.CollectFiles();
  StartMetafileDrawing(builder.Files);
  builder.BuildAll();
  store.CloseFolder();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Tab-separated name and value lines for scripts. The exit code stays 0 even when files failed;
  // they are counted under "failed".
  out << "files\t" << builder.FileCount << "\nmade\t" << builder.Made << "\nreused\t"
      << builder.Reused << "\nfailed\t" << builder.Failed << "\nseconds\t" << seconds << '\n';
  return 0;
}

int RunThumb(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  const ThumbArgs a = ParseThumbArgs(args);
  if (!a.ok || a.positional.size() != 2) {
    err << "usage: pixolet-cli thumb FILE OUT [--size WxH] [--filter N]\n";
    return 2;
  }
  const std::string& file = a.positional[0];
  const std::string& outFile = a.positional[1];
  try {
    TBitmap thumb;
    // Note that LoadFitted is passed height before width, while MakeThumbnail takes width first.
    if (a.filter >= 0)
      LoadFitted(thumb, file, a.filter, a.height, a.width);
    else
      MakeThumbnail(thumb, file, a.width, a.height);
    // A ".bmp" name is saved directly by TBitmap. Any other name goes through TLinearBitmap, after
    // RegisterStandardLoaders.
    if (LowerExt(outFile) == ".bmp") {
      thumb.SaveToFile(outFile);
    } else {
      RegisterStandardLoaders();
      TLinearBitmap linear;
      LinearFromBitmap(thumb, linear);
      linear.SaveToFile(outFile);
    }
  } catch (const std::exception& e) {
    // A failure to load, fit or save ends with exit code 1 and the input file's name.
    err << "pixolet-cli: " << file << ": " << FailureMessage(e) << '\n';
    return 1;
  }
  return 0;
}

}  // namespace pixolet::cli
