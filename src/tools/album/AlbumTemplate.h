#pragma once
// An album template named T: three files in the templates folder. T + ".fat" is an INI file
// (section "Index": "Column" = the number N of thumbnail cell fragments and "Column0" ..
// "Column<N-1>"; section "Page": "NextOn", "NextOff", "PrevOn", "PrevOff"); T + "-index.html"
// and T + "-page.html" are the texts of the index and of each image page. No Qt.

#include <filesystem>
#include <string>
#include <vector>

namespace pixolet {

struct TAlbumTemplate {
  std::string IndexText;  // each line preceded by a line break
  std::string PageText;
  std::vector<std::string> Cells;
  std::string NextOn, NextOff, PrevOn, PrevOff;
};

// Loads template name from folder. Throws std::runtime_error naming the file when one of the
// two page files cannot be read; a missing or short ".fat" gives no cells and empty fragments.
TAlbumTemplate LoadAlbumTemplate(const std::filesystem::path& folder, const std::string& name);

// The names (without extension) of the ".fat" files in folder, sorted; empty when there is no
// such folder.
std::vector<std::string> ListAlbumTemplates(const std::filesystem::path& folder);

// The program's templates folder ("Templates" among its resources).
std::filesystem::path AlbumTemplatesDir();

}  // namespace pixolet
