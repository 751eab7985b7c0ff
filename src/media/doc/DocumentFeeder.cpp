#include "media/doc/DocumentFeeder.h"

#include <QTextBlockFormat>
#include <QTextDocument>
#include <algorithm>

namespace pixolet {

namespace {

QTextCharFormat ToCharFormat(const TRtfCharFormat& f, const TRtfDocument& doc) {
  QTextCharFormat format;
  if (f.font >= 0 && static_cast<size_t>(f.font) < doc.fonts.size())
    format.setFontFamilies({QString::fromStdString(doc.fonts[f.font])});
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

TDocumentFeeder::TDocumentFeeder(std::shared_ptr<const TDocumentText> text, QTextDocument* document)
    : text_(std::move(text)), cursor_(document) {
  document->clear();
  cursor_ = QTextCursor(document);
  if (text_->rich) {
    for (const TRtfCharFormat& f : text_->rtf.formats)
      formats_.push_back(ToCharFormat(f, text_->rtf));
    StartParagraph();
  }
}

bool TDocumentFeeder::Done() const {
  return pos_ >= (text_->rich ? text_->rtf.text.size() : text_->plain.size());
}

bool TDocumentFeeder::Feed(size_t maxUnits) {
  const size_t size = text_->rich ? text_->rtf.text.size() : text_->plain.size();
  const size_t end = std::min(size, pos_ + maxUnits);
  if (text_->rich)
    FeedRich(end);
  else
    FeedPlain(end);
  return Done();
}

void TDocumentFeeder::FeedPlain(size_t end) {
  const std::u16string& s = text_->plain;
  // A chunk ends after a line break when one is near, so that no surrogate pair is split.
  if (end < s.size()) {
    const size_t nl = s.find(u'\n', end);
    end = nl != std::u16string::npos && nl - end < 4096 ? nl + 1 : end;
    if (end < s.size() && (s[end] & 0xFC00) == 0xDC00) ++end;
  }
  cursor_.insertText(ToQString(s, pos_, end), QTextCharFormat());
  pos_ = end;
}

void TDocumentFeeder::FeedRich(size_t end) {
  const TRtfDocument& doc = text_->rtf;
  while (pos_ < end) {
    while (span_ + 1 < doc.spans.size() && doc.spans[span_ + 1].start <= pos_) ++span_;
    size_t stop = end;
    if (span_ + 1 < doc.spans.size()) stop = std::min(stop, doc.spans[span_ + 1].start);
    const size_t nl = doc.text.find(u'\n', pos_);
    const bool paragraphEnds = nl != std::u16string::npos && nl < stop;
    if (paragraphEnds) stop = nl;
    const QTextCharFormat& format =
        doc.spans.empty() ? QTextCharFormat() : formats_[doc.spans[span_].format];
    if (stop > pos_) cursor_.insertText(ToQString(doc.text, pos_, stop), format);
    pos_ = stop;
    if (paragraphEnds) {
      cursor_.insertBlock(QTextBlockFormat(), format);
      ++pos_;
      ++paragraph_;
      StartParagraph();
    }
  }
}

void TDocumentFeeder::StartParagraph() {
  const auto& aligns = text_->rtf.aligns;
  while (align_ < aligns.size() && aligns[align_].paragraph < paragraph_) ++align_;
  QTextBlockFormat block;
  block.setAlignment(align_ < aligns.size() && aligns[align_].paragraph == paragraph_
                         ? ToAlignment(aligns[align_].align)
                         : Qt::AlignLeft);
  cursor_.setBlockFormat(block);
}

}  // namespace pixolet
