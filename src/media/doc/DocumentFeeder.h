#pragma once
// Puts text into a box a piece at a time from the event loop, so that the window stays
// responsive while a large file fills it. TRichFeeder inserts a decoded RTF document into a
// QTextDocument with its formats and alignments; TPlainFeeder appends pieces of plain text as a
// worker decodes them. Each Feed inserts at most about a given number of characters, never
// cutting a surrogate pair, as one change of the document (so that the box lays the slice out
// once). User-interface thread only (the documents belong to widgets).

#include <QTextCharFormat>
#include <QTextCursor>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "media/doc/RtfReader.h"

class QTextDocument;

namespace pixolet {

class TRichFeeder {
 public:
  // The document is cleared; rtf stays alive while feeding.
  TRichFeeder(std::shared_ptr<const TRtfDocument> rtf, QTextDocument* document);

  // Inserts up to about maxUnits UTF-16 units; true when everything is in.
  bool Feed(size_t maxUnits);
  bool Done() const;

 private:
  void StartParagraph();

  std::shared_ptr<const TRtfDocument> rtf_;
  QTextCursor cursor_;
  size_t pos_ = 0;
  size_t span_ = 0;       // the span at pos_
  size_t paragraph_ = 0;  // the paragraph at pos_
  size_t align_ = 0;      // next entry of the alignments
  std::vector<QTextCharFormat> formats_;
};

class TPlainFeeder {
 public:
  // Appends to the document's end (the caller clears it first).
  explicit TPlainFeeder(QTextDocument* document);

  // A piece to append after the ones before ("\n" between lines).
  void Add(std::u16string piece);
  // Inserts up to about maxUnits units of the pieces added; returns the units of the pieces
  // it finished (so that the caller can let the decoder go on).
  size_t Feed(size_t maxUnits);
  bool Empty() const { return pieces_.empty(); }

 private:
  QTextCursor cursor_;
  std::deque<std::u16string> pieces_;
  size_t pos_ = 0;  // in the first piece
};

}  // namespace pixolet
