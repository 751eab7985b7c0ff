// pixolet-cli album and filelist: the HTML album builder and the file-list writer without a
// window, with the settings of their dialogs as options.

#include <filesystem>
#include <map>

#include "cli/Commands.h"
#include "cli/OptionValues.h"
#include "files/FileList.h"
#include "tools/album/AlbumBuilder.h"
#include "tools/album/AlbumSettings.h"

namespace pixolet::cli {

// Printed after "usage: pixolet-cli " whenever ParseAlbumArgs rejects the arguments; the structure
// numbers it lists are the ones ParseAlbumArgs maps onto ImagesFolder and PagesFolder.
const char AlbumUsage[] =
    "album --title T --template NAME [--fit WxH] [--stretch] [--quality Q] [--filter N]\n"
    "      [--fancy] [--structure 0|1|2] [--prefix P] [--templates DIR] [--threads N]\n"
    "      FOLDER FILE...   build an HTML album (structure: 0 flat, 1 images, 2 images and pages)";
const char FileListUsage[] =
    "filelist --format txt|m3u|html|xml|csv [--details] [--title T] [--links 0|1|2] OUT FILE...\n"
    "                   write a list of files (links: 0 none, 1 absolute, 2 relative; HTML only)";

namespace {

bool ParseAlbumArgs(const std::vector<std::string>& args, THTMLAlbumBuilder& b) {
  bool prefixGiven = false, folderGiven = false;
  // Resampling stays off unless --fit appears, which turns it on.
  b.Resample = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!a.starts_with("--")) {
      // The first bare argument is the output folder and every later one an input picture, so
      // "album ... out a.jpg b.jpg" gives TargetDir "out" and two files.
      if (!folderGiven)
        b.TargetDir = a;
      else
        b.Files.push_back(a);
      folderGiven = true;
      continue;
    }
    if (a == "--stretch") {
      b.Stretch = true;
      continue;
    }
    if (a == "--fancy") {
      b.FancyThumbnails = true;
      continue;
    }
    // Every option other than the two switches takes the next argument as its value; one standing
    // at the very end has none, which is a usage error.
    if (i + 1 >= args.size()) return false;
    const std::string& v = args[++i];
    int structure = 0;
    bool ok = true;
    if (a == "--title") {
      b.Title = v;
    } else if (a == "--template") {
      b.TemplateName = v;
    } else if (a == "--fit") {
      ok = ParseFit(v, b.MaxWidth, b.MaxHeight);
      b.Resample = true;
    } else if (a == "--quality") {
      ok = ParseInt(v, 0, 100, b.Quality);
    } else if (a == "--filter") {
      ok = ParseInt(v, 0, 6, b.Filter);
    } else if (a == "--structure") {
      // 0 clears both folder flags, 1 sets only ImagesFolder, 2 sets both.
      ok = ParseInt(v, 0, 2, structure);
      b.ImagesFolder = structure >= 1;
      b.PagesFolder = structure == 2;
    } else if (a == "--prefix") {
      b.Prefix = CleanAlbumPrefix(v);
      prefixGiven = true;
    } else if (a == "--templates") {
      b.TemplatesDir = v;
    } else if (a == "--threads") {
      ok = ParseInt(v, 1, 1024, b.Threads);
    } else {
      ok = false;
    }
    if (!ok) return false;
  }
  // Done after the loop so that a title given after --prefix, or no prefix at all, still works
  // out; an explicit --prefix is never overwritten.
  if (!prefixGiven) b.Prefix = AlbumPrefixOfTitle(b.Title);
  // Title, template name, output folder and at least one picture are all required.
  return !b.Title.empty() && !b.TemplateName.empty() && !b.TargetDir.empty() && !b.Files.empty();
}

bool ParseFileListArgs(const std::vector<std::string>& args, TFileList& list) {
  static const std::map<std::string, int> kFormats = {
      {"txt", flfText}, {"m3u", flfM3u}, {"html", flfHtml}, {"xml", flfXml}, {"csv", flfCsv}};
  bool formatGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!a.starts_with("--")) {
      // The first bare argument is the list file to write; later ones are made absolute and
      // normalized, so "./a/../b.jpg" is listed as the full path of b.jpg in the current
      // directory.
      if (list.Target.empty())
        list.Target = a;
      else
        list.Files.push_back(std::filesystem::absolute(a).lexically_normal().string());
      continue;
    }
    if (a == "--details") {
      list.Details = true;
      continue;
    }
    if (i + 1 >= args.size()) return false;
    const std::string& v = args[++i];
    bool ok = true;
    if (a == "--format") {
      const auto it = kFormats.find(v);
      ok = it != kFormats.end();
      if (ok) list.Format = it->second;
      formatGiven = ok;
    } else if (a == "--title") {
      list.Title = v;
      list.Titled = true;
    } else if (a == "--links") {
      ok = ParseInt(v, 0, 2, list.LinkType);
    } else {
      ok = false;
    }
    if (!ok) return false;
  }
  // Without --format the target's name chooses the format, through FileListFormatOf.
  if (!formatGiven) list.Format = FileListFormatOf(list.Target);
  // After the loop so these overrides hold whatever order the options came in: an M3U list carries
  // no title, and only HTML keeps a link type.
  if (list.Format == flfM3u) list.Titled = false;
  if (list.Format != flfHtml) list.LinkType = fllNone;
  return !list.Target.empty() && !list.Files.empty();
}

}  // namespace

int RunAlbum(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  THTMLAlbumBuilder builder;
  if (!ParseAlbumArgs(args, builder)) {
    err << "usage: pixolet-cli " << AlbumUsage << '\n';
    return 2;
  }
  StartMetafileDrawing(builder.Files);
  TSilentProgress progress;
  builder.Run(progress);
  // The exit status is 0 even when some pictures failed; their count is reported instead.
  out << "index\t" << builder.IndexFile().string() << "\nfailed\t" << builder.Failed << '\n';
  return 0;
}

int RunFileList(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  TFileList list;
  if (!ParseFileListArgs(args, list)) {
    err << "usage: pixolet-cli " << FileListUsage << '\n';
    return 2;
  }
  list.Build();
  out << "written\t" << list.Target << '\n';
  return 0;
}

}  // namespace pixolet::cli
