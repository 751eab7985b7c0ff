#pragma once
// A print target writing a PDF file: pages of a chosen size and resolution, no margins of the
// device's own (the job's margins are the only ones). An aborted document leaves no file.
// Needs a QGuiApplication.

#include <QPageSize>
#include <QPdfWriter>
#include <string>

#include "tools/print/PrintTarget.h"

namespace pixolet {

// The writer, made before the target that draws on it.
struct TPdfWriterHolder {
  explicit TPdfWriterHolder(const std::string& file) : Writer(QString::fromStdString(file)) {}
  QPdfWriter Writer;
};

class TPdfTarget : private TPdfWriterHolder, public TPrintTarget {
 public:
  TPdfTarget(const std::string& file, int dpi, const QPageSize& pageSize, bool landscape);
  bool HasTitle() const override;
  void SetTitle(const QString& title) override;
};

}  // namespace pixolet
