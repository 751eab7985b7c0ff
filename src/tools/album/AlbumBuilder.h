#pragma once
// THTMLAlbumBuilder: writes a static web album into a folder: one JPEG of each picture
// (fitted by the converter's resampling rule, or an animated GIF copied unchanged), one JPEG
// thumbnail of each, one page per picture linking its neighbours and the index, and the index
// page of all thumbnails, from a template (AlbumTemplate.h, AlbumPages.h).
//
// Pictures are decoded once each (the thumbnail comes from the same decode as the picture), on
// a pool of worker threads; Run, on the calling thread, writes the pages in list order and
// reports to the progress. The object lives for one run. No Qt.

#include <filesystem>
#include <string>
#include <vector>

#include "tools/ToolProgress.h"
#include "tools/album/AlbumTemplate.h"

namespace pixolet {

class THTMLAlbumBuilder {
 public:
  std::vector<std::string> Files;  // source files, in album order
  std::string Title;
  std::string Prefix;
  std::string TargetDir;
  std::string TemplateName;
  std::filesystem::path TemplatesDir = AlbumTemplatesDir();
  bool Resample = true;
  int MaxWidth = 500;
  int MaxHeight = 500;
  bool Stretch = false;
  int Quality = 90;
  bool ImagesFolder = false;
  bool PagesFolder = false;
  int Filter = 0;  // TResampleFilter
  bool FancyThumbnails = false;
  int Threads = 0;  // workers; 0: one per core this process may use

  // Builds the album; false when cancelled. Progress: Begin("HTML Album", number of files,
  // Cancel shown), a step "Processing <full name>" per file, End. A file that cannot be read
  // or written leaves its outputs missing and the album goes on. Failing to create the folders,
  // to load the template or to write the index page throws (std::filesystem::filesystem_error,
  // std::system_error, std::runtime_error).
  bool Run(TToolProgress& progress);

  // The index page's full path.
  std::filesystem::path IndexFile() const;
  // Files of the last run whose picture could not be made.
  int Failed = 0;
};

}  // namespace pixolet
