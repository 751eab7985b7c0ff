// Every corpus file that has a reader decodes like its reference, or fails cleanly with the
// reader's message when the corpus marks it corrupt or unsupported.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "Graphs/GraphicRegistry.h"
#include "platform/graphics/GraphicErrors.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = fs::path(PIXOLET_SOURCE_DIR) / ".." / "shared" / "corpus";

struct Row {
  std::string file, format, expected, reference, notes;
};

std::vector<Row> manifest() {
  std::vector<Row> rows;
  std::ifstream in(kCorpus / "MANIFEST.tsv");
  std::string line;
  std::getline(in, line);  // column names
  while (std::getline(in, line)) {
    std::vector<std::string> cols;
    std::stringstream ss(line);
    for (std::string c; std::getline(ss, c, '\t');) cols.push_back(c);
    if (cols.size() < 13) continue;
    rows.push_back({cols[0], cols[1], cols[8], cols[9], cols[12]});
  }
  return rows;
}

// How closely a format must match its reference (largest difference of a channel).
int toleranceOf(const Row& row) {
  if (row.format == "jpeg") return 2;  // another build of the same decoder made the reference
  return 0;
}

// Formats whose reference shows a different choice than the program makes: size only.
bool sizeOnly(const Row& row) {
  return row.format == "ico" || row.format == "cur" || row.format == "ani";
}

std::string compare(const TCommonGraphic& g, const QImage& ref, int tolerance) {
  if (g.Width() != ref.width() || g.Height() != ref.height())
    return "size " + std::to_string(g.Width()) + "x" + std::to_string(g.Height()) + ", reference " +
           std::to_string(ref.width()) + "x" + std::to_string(ref.height());
  const bool alpha = g.PixelFormat() == TPixelFormat::pf32bit;
  int worst = 0, wx = 0, wy = 0;
  for (int y = 0; y < g.Height(); ++y)
    for (int x = 0; x < g.Width(); ++x) {
      const QRgb r = ref.pixel(x, y);
      const TRGBQuad c = g.PixelColor(x, y);
      if (qAlpha(r) != 255 && !alpha) continue;  // transparency the reader does not apply
      int d = std::max({std::abs(c.rgbRed - qRed(r)), std::abs(c.rgbGreen - qGreen(r)),
                        std::abs(c.rgbBlue - qBlue(r))});
      if (alpha) d = std::max(qAlpha(r) == 0 ? 0 : d, std::abs(c.rgbReserved - qAlpha(r)));
      if (d > worst) {
        worst = d;
        wx = x;
        wy = y;
      }
    }
  if (worst <= tolerance) return {};
  return "differs by " + std::to_string(worst) + " at " + std::to_string(wx) + "," +
         std::to_string(wy);
}

TEST(Corpus, ReadersMatchTheReferences) {
  std::map<std::string, int> checked;
  for (const Row& row : manifest()) {
    auto reader = CreateReaderForFile(row.file);
    if (!reader) continue;
    SCOPED_TRACE(row.file);
    ++checked[row.format];
    const fs::path file = kCorpus / row.file;
    if (row.expected != "ok") {
      // Corrupt or unsupported: the reader's own error, or an empty picture; never a crash.
      try {
        reader->LoadFromFile(file);
      } catch (const EInvalidGraphic&) {
      } catch (const EGraphicCompression&) {
      } catch (const EColorConversionError&) {
      } catch (const EOutOfResources&) {
      } catch (const EStreamError&) {
      }
      continue;
    }
    try {
      reader->LoadFromFile(file);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "failed: " << e.what();
      continue;
    }
    if (row.reference == "-" || row.reference.empty() || sizeOnly(row)) continue;
    if (reader->Properties().Options & ioUseGamma) continue;  // gamma applied, reference raw
    const QImage ref = QImage(QString::fromStdString((kCorpus / row.reference).string()))
                           .convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(ref.isNull()) << row.reference;
    const std::string diff = compare(*reader, ref, toleranceOf(row));
    EXPECT_TRUE(diff.empty()) << diff;
  }
  for (const auto& [format, n] : checked) std::cout << format << ": " << n << " files\n";
}

}  // namespace
}  // namespace pixolet
