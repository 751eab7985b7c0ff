/*
 * Sets up a QPdfWriter with the given resolution, page size, orientation and zero margins. It
 * hands the writer to the print target together with a cleanup that deletes the file.
 */
#include "tools/print/PdfTarget.h"

#include <QMarginsF>
#include <QPageLayout>
#include <filesystem>

namespace pixolet {

TPdfTarget::TPdfTarget(const std::string& file, int dpi, const QPageSize& pageSize, bool landscape)
    : TPdfWriterHolder(file), TPrintTarget(Writer, {}, [file] {
        // The error_code overload keeps a missing file from throwing during cleanup.
        std::error_code ec;
        std::filesystem::remove(file, ec);
      }) {
  Writer.setResolution(dpi);
  Writer.setPageLayout(QPageLayout(
      pageSize, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  Writer.setCreator("Pixolet");
}

bool TPdfTarget::HasTitle() const {
  return !Writer.title().isEmpty();
}

void TPdfTarget::SetTitle(const QString& title) {
  Writer.setTitle(title);
}

}  // namespace pixolet
