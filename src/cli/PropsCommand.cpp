// pixolet-cli props and extract: the image-properties report and Extract All without a window.

#include <filesystem>

#include "Graphs/Export/IconExtract.h"
#include "cli/Commands.h"
#include "tools/properties/ImagePropReport.h"

namespace pixolet::cli {

// Prints the image-properties report for one existing regular file; a missing path or a directory
// gives status 1 before any report is built.
int RunProps(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1) {
    err << "usage: pixolet-cli props FILE\n";
    return 2;
  }
  if (!std::filesystem::is_regular_file(args[0])) {
    err << "pixolet-cli: " << args[0] << ": no such file\n";
    return 1;
  }
  PrintImagePropReport(out, BuildImagePropReport(args[0]));
  return 0;
}

int RunExtract(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  TExportKind kind = TExportKind::Ico;
  std::vector<std::string> names;
  for (size_t i = 0; i < args.size(); ++i) {
    // --as may appear anywhere; every other argument, even one starting with "--", is taken as a
    // name.
    if (args[i] != "--as") {
      names.push_back(args[i]);
      continue;
    }
    // A missing value becomes the empty string, which matches no type and so becomes a usage
    // error.
    const std::string as = i + 1 < args.size() ? args[++i] : "";
    if (as == "bmp")
      kind = TExportKind::Bmp;
    else if (as == "jpg")
      kind = TExportKind::Jpeg;
    else if (as == "gif")
      kind = TExportKind::Gif;
    else if (as == "ico")
      kind = TExportKind::Ico;
    else
      names.clear(), names.resize(3);  // a usage error below
  }
  // Exactly FILE and FOLDER; the three padded names from a bad --as only grow, so later arguments
  // cannot bring the count back to two.
  if (names.size() != 2) {
    err << "usage: pixolet-cli extract FILE FOLDER [--as bmp|jpg|gif|ico]\n";
    return 2;
  }
  try {
    const int count = ExtractAllIcons(names[0], names[1], kind);
    out << "extracted " << count << '\n';
  } catch (const std::exception& e) {
    err << "pixolet-cli: " << names[0] << ": " << FailureMessage(e) << '\n';
    return 1;
  }
  return 0;
}

}  // namespace pixolet::cli
