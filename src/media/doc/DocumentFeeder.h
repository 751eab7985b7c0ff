#pragma once
// Puts a decoded document into a QTextDocument a piece at a time, so that the window stays
// responsive while a large file fills the box: each Feed inserts at most a given number of
// characters at the end. User-interface thread only (the QTextDocument belongs to a widget).

#include <QTextCharFormat>
#include <QTextCursor>
#include <memory>
#include <vector>

#include "media/doc/DocumentText.h"

class QTextDocument;

namespace pixolet {

class TDocumentFeeder {
 public:
  // The document is cleared; text keeps the decoded document alive while feeding.
  TDocumentFeeder(std::shared_ptr<const TDocumentText> text, QTextDocument* document);

  // Inserts up to about maxUnits UTF-16 units; true when everything is in.
  bool Feed(size_t maxUnits);
  bool Done() const;

 private:
  void FeedPlain(size_t end);
  void FeedRich(size_t end);
  void StartParagraph();

  std::shared_ptr<const TDocumentText> text_;
  QTextCursor cursor_;
  size_t pos_ = 0;
  size_t span_ = 0;       // the rich text's span at pos_
  size_t paragraph_ = 0;  // the rich text's paragraph at pos_
  size_t align_ = 0;      // next entry of the alignments
  std::vector<QTextCharFormat> formats_;
};

}  // namespace pixolet
