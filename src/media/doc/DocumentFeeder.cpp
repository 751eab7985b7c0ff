/*
 * Converts decoded RTF formats to Qt character and block formats and inserts text through a
 * QTextCursor in bounded slices. TRichFeeder walks the text with a span index, a paragraph count
 * and an alignment index that only move forward, so feeding is linear. TPlainFeeder drains a queue
 * of pieces and remembers how far into the front piece it got.
 */
#include "media/doc/DocumentFeeder.h"

#include <QTextBlockFormat>
#include <QTextDocument>
#include <algorithm>

namespace pixolet {

namespace {

QTextCharFormat ToCharFormat(const TRtfCharFormat& f, const TRtfDocument& doc) {
  QTextCharFormat format;
  // An out-of-range font index leaves the family unset, so the box's font applies.
  if (f.font >= 0 && static_cast<size_t>(f.font) < doc.fonts.size())
    format.setFontFamilies({QString::fromStdString(doc.fonts[f.font])});
  // RTF sizes are in half points: 24 gives 12 pt.
  format.setFontPointSize(f.halfPoints / 2.0);
  format.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
  format.setFontItalic(f.italic);
  format.setFontUnderline(f.underline);
  format.setFontStrikeOut(f.strike);
  if (f.hasColor)
    format.setForeground(QColor((f.rgb >> 16) & 0xFF, (f.rgb >> 8) & 0xFF, f.rgb & 0xFF));
  return format;
}

Qt::Alignment ToAlignment(TRtfAlign align) {
  switch (align) {
    case TRtfAlign::Center:
      return Qt::AlignHCenter;
    case TRtfAlign::Right:
      return Qt::AlignRight;
    case TRtfAlign::Justify:
      return Qt::AlignJustify;
    case TRtfAlign::Left:
      break;
  }
  return Qt::AlignLeft;
}

QString ToQString(const std::u16string& s, size_t from, size_t to) {
  return QString::fromUtf16(s.data() + from, static_cast<qsizetype>(to - from));
}

}  // namespace

TRichFeeder::TRichFeeder(std::shared_ptr<const TRtfDocument> rtf, QTextDocument* document)
    : rtf_(std::move(rtf)), cursor_(document) {
  document->clear();
  cursor_ = QTextCursor(document);
  // Each format is converted once, and spans refer to the results by index.
  for (const TRtfCharFormat& f : rtf_->formats) formats_.push_back(ToCharFormat(f, *rtf_));
  StartParagraph();
}

bool TRichFeeder::Done() const {
  return pos_ >= rtf_->text.size();
}

bool TRichFeeder::Feed(size_t maxUnits) {
  const TRtfDocument& doc = *rtf_;
  // pos_ 1000 with maxUnits 1024 stops at 2024, or at the text's end if that comes first.
  const size_t end = std::min(doc.text.size(), pos_ + maxUnits);
  // One change for the box's layout, not one per run of a format.
  cursor_.beginEditBlock();
  while (pos_ < end) {
    while (span_ + 1 < doc.spans.size() && doc.spans[span_ + 1].start <= pos_) ++span_;
    size_t stop = end;
    // Each run stops at the next span start, the next newline or the slice end, so every run has
    // one format.
    if (span_ + 1 < doc.spans.size()) stop = std::min(stop, doc.spans[span_ + 1].start);
    const size_t nl = doc.text.find(u'\n', pos_);
    const bool paragraphEnds = nl != std::u16string::npos && nl < stop;
    if (paragraphEnds) stop = nl;
    // A surrogate pair is never cut (the stop moves past its second half).
    if (!paragraphEnds && stop < doc.text.size() && (doc.text[stop] & 0xFC00) == 0xDC00) ++stop;
    const QTextCharFormat& format =
        doc.spans.empty() ? QTextCharFormat() : formats_[doc.spans[span_].format];
    if (stop > pos_) cursor_.insertText(ToQString(doc.text, pos_, stop), format);
    pos_ = stop;
    if (paragraphEnds) {
      // The newline becomes a new block rather than inserted text. pos_ skips it, and the new
      // block gets its alignment.
      cursor_.insertBlock(QTextBlockFormat(), format);
      ++pos_;
      ++paragraph_;
      StartParagraph();
    }
  }
  cursor_.endEditBlock();
  return Done();
}

void TRichFeeder::StartParagraph() {
  const auto& aligns = rtf_->aligns;
  while (align_ < aligns.size() && aligns[align_].paragraph < paragraph_) ++align_;
  QTextBlockFormat block;
  block.setAlignment(align_ < aligns.size() && aligns[align_].paragraph == paragraph_
                         ? ToAlignment(aligns[align_].align)
                         : Qt::AlignLeft);
  cursor_.setBlockFormat(block);
}

TPlainFeeder::TPlainFeeder(QTextDocument* document) : cursor_(document) {
  cursor_.movePosition(QTextCursor::End);
}

void TPlainFeeder::Add(std::u16string piece) {
  if (!piece.empty()) pieces_.push_back(std::move(piece));
}

size_t TPlainFeeder::Feed(size_t maxUnits) {
  size_t finished = 0, budget = maxUnits;
  while (!pieces_.empty() && budget > 0) {
    const std::u16string& s = pieces_.front();
    size_t end = std::min(s.size(), pos_ + budget);
    // Inside a piece, a slice ends after a line break when one is near.
    if (end < s.size()) {
      const size_t nl = s.find(u'\n', end);
      // With budget 16384 inside a 1 MiB piece, the slice ends just after the first newline within
      // 4096 units past 16384. With no newline there, it ends at the budget.
      if (nl != std::u16string::npos && nl - end < 4096) end = nl + 1;
      if (end < s.size() && (s[end] & 0xFC00) == 0xDC00) ++end;
    }
    cursor_.insertText(ToQString(s, pos_, end));
    // The newline extension can overshoot the budget, and min keeps the subtraction from wrapping.
    budget -= std::min(budget, end - pos_);
    pos_ = end;
    // A partly inserted piece stays at the front, and the next Feed continues from pos_.
    if (pos_ < s.size()) break;
    // Only fully inserted pieces count toward the return value.
    finished += s.size();
    pieces_.pop_front();
    pos_ = 0;
  }
  return finished;
}

}  // namespace pixolet
