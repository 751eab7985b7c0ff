/*
 * Parses RTF bytes into a TRtfDocument: UTF-16 text, a list of distinct character formats with
 * spans marking where each one starts, font family names, and the alignment of every paragraph
 * that is not left-aligned. ReadRtf drops the opening brace and runs one TRtfParser, which reads
 * the bytes once: braces push and pop a TGroupState, a backslash starts a control word or symbol
 * looked up in the Words table, and any other byte goes to the current destination. Text bytes
 * collect in pending_ and are decoded with the code page of the current font or of the document.
 * Flush runs before each change of state, so bytes are decoded and formatted with the state they
 * were read under. Groups nested past kMaxRtfDepth are only counted, and their contents are
 * dropped.
 */
#include "media/doc/RtfReader.h"

#include <algorithm>
#include <array>
#include <map>
#include <tuple>
#include <unordered_map>

#include "media/doc/TextCodec.h"
#include "platform/text/TextUtil.h"

namespace pixolet {

namespace {

// Where bytes go: Text adds them to the document, Skip drops them, FontTable builds font names,
// and ColorTable closes a colour entry at each ';'.
enum class TDest : uint8_t { Text, Skip, FontTable, ColorTable };

// What a group carries and restores when it closes.
struct TGroupState {
  TRtfCharFormat format;
  int fontNumber = -1;  // \f, -1 for the document's default font
  TRtfAlign align = TRtfAlign::Left;
  // Because the destination is part of the group state, a destination set by a control word lasts
  // only until its group closes.
  TDest dest = TDest::Text;
  int uc = 1;  // characters that stand in for each \u
};

// One entry of the font table, stored in fonts_ under its \f number.
struct TFontEntry {
  std::string name;
  int codePage = 0;  // 0: the document's code page
  // Set at the entry's ';'. After that, later bytes no longer add to the name.
  bool named = false;
};

// What a control word does. Several RTF words share one kind; for example \sect and \page both end
// a paragraph like \par.
enum class TWord : uint8_t {
  Skip,
  FontTable,
  ColorTable,
  Par,
  Line,
  Tab,
  Cell,
  Row,
  Pard,
  Plain,
  Bold,
  Italic,
  Underline,
  UnderlineOff,
  Strike,
  FontSize,
  Font,
  Color,
  Red,
  Green,
  Blue,
  Left,
  Center,
  Right,
  Justify,
  AnsiCodePage,
  Ansi,
  Mac,
  Pc,
  Pca,
  DefaultFont,
  Uc,
  U,
  Bin,
  FontCharset,
  CodePage,
  Char
};

struct TWordInfo {
  TWord word;
  char16_t ch = 0;  // the character of TWord::Char
};

// Built once, on the first call. The keys are views of string literals, so they stay valid for the
// life of the program.
const std::unordered_map<std::string_view, TWordInfo>& Words() {
  static const std::unordered_map<std::string_view, TWordInfo> words = [] {
    std::unordered_map<std::string_view, TWordInfo> w;
    // Destinations whose text a reader of the document does not see.
    for (const char* name : {"stylesheet",
                             "info",
                             "pict",
                             "object",
                             "header",
                             "headerl",
                             "headerr",
                             "headerf",
                             "footer",
                             "footerl",
                             "footerr",
                             "footerf",
                             "footnote",
                             "fldinst",
                             "xe",
                             "tc",
                             "txe",
                             "listtable",
                             "listoverridetable",
                             "rsidtbl",
                             "generator",
                             "themedata",
                             "colorschememapping",
                             "datastore",
                             "latentstyles",
                             "revtbl",
                             "bkmkstart",
                             "bkmkend",
                             "template",
                             "filetbl",
                             "pgdsctbl",
                             "xmlnstbl",
                             "mmathPr",
                             "annotation",
                             "atnid",
                             "atnauthor",
                             "fchars",
                             "lchars",
                             "userprops",
                             "docvar",
                             "private",
                             "nonshppict",
                             "shpinst",
                             "pn",
                             "objdata",
                             "blipuid",
                             "wgrffmtfilter",
                             "operator",
                             "author",
                             "title",
                             "subject",
                             "keywords",
                             "comment",
                             "doccomm",
                             "company",
                             "category",
                             "manager",
                             "hlinkbase",
                             "buptim",
                             "creatim",
                             "revtim",
                             "printim",
                             "falt",
                             "panose"})
      w.emplace(name, TWordInfo{TWord::Skip});
    const std::pair<const char*, TWord> plain[] = {{"fonttbl", TWord::FontTable},
                                                   {"colortbl", TWord::ColorTable},
                                                   {"par", TWord::Par},
                                                   {"sect", TWord::Par},
                                                   {"page", TWord::Par},
                                                   {"line", TWord::Line},
                                                   {"tab", TWord::Tab},
                                                   {"cell", TWord::Cell},
                                                   {"nestcell", TWord::Cell},
                                                   {"row", TWord::Row},
                                                   {"nestrow", TWord::Row},
                                                   {"pard", TWord::Pard},
                                                   {"plain", TWord::Plain},
                                                   {"b", TWord::Bold},
                                                   {"i", TWord::Italic},
                                                   {"ul", TWord::Underline},
                                                   {"uld", TWord::Underline},
                                                   {"uldb", TWord::Underline},
                                                   {"ulw", TWord::Underline},
                                                   {"uldash", TWord::Underline},
                                                   {"ulth", TWord::Underline},
                                                   {"ulwave", TWord::Underline},
                                                   {"ulnone", TWord::UnderlineOff},
                                                   {"strike", TWord::Strike},
                                                   {"striked", TWord::Strike},
                                                   {"fs", TWord::FontSize},
                                                   {"f", TWord::Font},
                                                   {"cf", TWord::Color},
                                                   {"red", TWord::Red},
                                                   {"green", TWord::Green},
                                                   {"blue", TWord::Blue},
                                                   {"ql", TWord::Left},
                                                   {"qc", TWord::Center},
                                                   {"qr", TWord::Right},
                                                   {"qj", TWord::Justify},
                                                   {"ansicpg", TWord::AnsiCodePage},
                                                   {"ansi", TWord::Ansi},
                                                   {"mac", TWord::Mac},
                                                   {"pc", TWord::Pc},
                                                   {"pca", TWord::Pca},
                                                   {"deff", TWord::DefaultFont},
                                                   {"uc", TWord::Uc},
                                                   {"u", TWord::U},
                                                   {"bin", TWord::Bin},
                                                   {"fcharset", TWord::FontCharset},
                                                   {"cpg", TWord::CodePage}};
    for (const auto& [name, word] : plain) w.emplace(name, TWordInfo{word});
    // Words that stand for a single character, which is emitted in the current format.
    const std::pair<const char*, char16_t> chars[] = {
        {"emdash", 0x2014},  {"endash", 0x2013},    {"bullet", 0x2022},    {"lquote", 0x2018},
        {"rquote", 0x2019},  {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
        {"enspace", 0x2002}, {"qmspace", 0x2005}};
    for (const auto& [name, ch] : chars) w.emplace(name, TWordInfo{TWord::Char, ch});
    return w;
  }();
  return words;
}

// The code page of a font's \fcharset.
int CharsetCodePage(int charset) {
  static const std::map<int, int> pages = {
      {77, 10000}, {128, 932},  {129, 949},  {130, 1361}, {134, 936},  {136, 950},
      {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257},
      {204, 1251}, {222, 874},  {238, 1250}, {254, 437},  {255, 850}};
  const auto it = pages.find(charset);
  return it == pages.end() ? 0 : it->second;
}

// Returns -1 for a byte that is not a hex digit. Symbol stops reading digits at that byte.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Caps on the font and colour tables. Entries past a cap are not stored (see FontWord and
// TextByte).
constexpr size_t kMaxFonts = 4096;
constexpr size_t kMaxColors = 65536;

// Only ASCII letters count, so a control word ends at the first digit, '-', space or other byte.
bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Single use: Run moves doc_ out, so each parser is run once.
class TRtfParser {
 public:
  explicit TRtfParser(std::string_view data) : data_(data) {}

  // Reading stops at the end of the data or when the document's own group closes. After that
  // point, any bytes are ignored.
  TRtfDocument Run() {
    while (pos_ < data_.size() && !ended_) {
      const char c = data_[pos_++];
      if (c == '{')
        OpenGroup();
      else if (c == '}')
        CloseGroup();
      else if (c == '\\')
        Control();
      else if (overflow_ == 0)
        TextByte(c);
    }
    // Flushing first puts any pending bytes into doc_.text, so the check below sees the real last
    // character.
    Flush();
    // The last paragraph, when it has text without a closing \par.
    if (state_.align != TRtfAlign::Left && !doc_.text.empty() && doc_.text.back() != u'\n')
      doc_.aligns.push_back({paragraph_, state_.align});
    return std::move(doc_);
  }

 private:
  // Flush comes first so that bytes read under the outer group decode with its font. Past the
  // depth cap, only the overflow counter grows and nothing is pushed. Closing braces then undo the
  // count one by one before the stack is touched again.
  void OpenGroup() {
    Flush();
    skipChars_ = 0;
    if (overflow_ > 0 || stack_.size() >= kMaxRtfDepth) {
      ++overflow_;
      return;
    }
    stack_.push_back(state_);
  }

  void CloseGroup() {
    Flush();
    skipChars_ = 0;
    if (overflow_ > 0) {
      --overflow_;
      return;
    }
    // ReadRtf removed the document's '{', so a '}' with an empty stack is the document's own
    // closing brace.
    if (stack_.empty()) {
      ended_ = true;  // the document's own group closed
      return;
    }
    state_ = stack_.back();
    stack_.pop_back();
  }

  // Called just after a backslash. A non-letter is a one-character control symbol; letters form a
  // control word, optionally followed by '-' and digits.
  void Control() {
    if (pos_ >= data_.size()) return;
    const char c = data_[pos_];
    if (!IsLetter(c)) {
      ++pos_;
      if (overflow_ == 0) Symbol(c);
      return;
    }
    const size_t start = pos_;
    while (pos_ < data_.size() && IsLetter(data_[pos_])) ++pos_;
    const std::string_view word = data_.substr(start, pos_ - start);
    bool negative = false, hasParam = false;
    int64_t param = 0;
    if (pos_ < data_.size() && data_[pos_] == '-') {
      negative = true;
      ++pos_;
    }
    while (pos_ < data_.size() && data_[pos_] >= '0' && data_[pos_] <= '9') {
      hasParam = true;
      // Capping at 2^40 keeps param*10 inside int64_t for any run of digits. For example,
      // \fs99999999999999 caps and then clamps to INT32_MAX, and FontSize limits it further.
      param = std::min<int64_t>(param * 10 + (data_[pos_] - '0'), 1LL << 40);
      ++pos_;
    }
    // One space is the word's delimiter and is consumed; any further spaces are text.
    if (pos_ < data_.size() && data_[pos_] == ' ') ++pos_;
    param = std::clamp<int64_t>(negative ? -param : param, INT32_MIN, INT32_MAX);
    if (overflow_ == 0) Word(word, hasParam, static_cast<int>(param));
  }

  // An escaped hex byte goes through TextByte like a literal byte and is decoded later with the
  // current code page. For example, \'e9 passes byte 233.
  void Symbol(char c) {
    if (c == '\'') {
      // Two hex digits; an escape cut short is dropped with the digit it has.
      int value = 0, digits = 0;
      while (digits < 2 && pos_ < data_.size() && HexValue(data_[pos_]) >= 0) {
        value = value * 16 + HexValue(data_[pos_++]);
        ++digits;
      }
      if (digits == 2) TextByte(static_cast<char>(value));
      return;
    }
    // Escaped braces and backslashes are literal text.
    if (c == '\\' || c == '{' || c == '}') {
      TextByte(c);
      return;
    }
    Flush();
    // Since the Skip destination is restored when the group closes, everything up to this group's
    // '}' is dropped.
    if (c == '*') {
      // An optional destination: we read none of them, so its group is skipped.
      state_.dest = TDest::Skip;
    } else if (state_.dest == TDest::Text) {
      // \~ and \_ become U+00A0 and U+2011. A backslash before a raw line break ends a paragraph,
      // the same as \par.
      if (c == '~') Emit(u"\u00A0");
      if (c == '_') Emit(u"\u2011");
      if (c == '\n' || c == '\r') Paragraph();
    }
  }

  // Unknown words are ignored together with their parameter.
  void Word(std::string_view word, bool hasParam, int param) {
    const auto& words = Words();
    const auto it = words.find(word);
    if (it == words.end()) return;
    const TWord w = it->second.word;
    // \bin is handled before the Skip check so that its raw bytes are jumped over even in skipped
    // groups; otherwise they would be read as braces and control words. The jump stops at the end
    // of the data.
    if (w == TWord::Bin) {
      // Binary data of the given length, text of no destination.
      const size_t n = hasParam && param > 0 ? static_cast<size_t>(param) : 0;
      pos_ += std::min(n, data_.size() - pos_);
      return;
    }
    if (state_.dest == TDest::Skip) return;
    Flush();
    if (skipChars_ > 0 && state_.dest == TDest::Text && w != TWord::Skip) {
      --skipChars_;
      return;
    }
    // \b and \b1 turn a property on; \b0 turns it off.
    const bool on = !hasParam || param != 0;
    switch (w) {
      case TWord::Skip:
        state_.dest = TDest::Skip;
        break;
      case TWord::FontTable:
        state_.dest = TDest::FontTable;
        break;
      case TWord::ColorTable:
        state_.dest = TDest::ColorTable;
        break;
      case TWord::Par:
        Paragraph();
        break;
      case TWord::Row:
        Paragraph();
        break;
      case TWord::Line:
        Emit(u"\u2028");
        break;
      case TWord::Tab:
      case TWord::Cell:
        Emit(u"\t");
        break;
      case TWord::Char:
        Emit(std::u16string_view(&it->second.ch, 1));
        break;
      case TWord::Pard:
        state_.align = TRtfAlign::Left;
        break;
      case TWord::Plain:
        state_.format = TRtfCharFormat();
        state_.fontNumber = -1;
        break;
      case TWord::Bold:
        state_.format.bold = on;
        break;
      case TWord::Italic:
        state_.format.italic = on;
        break;
      case TWord::Underline:
        state_.format.underline = on;
        break;
      case TWord::UnderlineOff:
        state_.format.underline = false;
        break;
      case TWord::Strike:
        state_.format.strike = on;
        break;
      case TWord::FontSize:
        // \fs without a positive parameter resets the size to 24 half-points. The cap keeps the
        // size within 3276 half-points.
        state_.format.halfPoints = hasParam && param > 0 ? std::min(param, 3276) : 24;
        break;
      case TWord::Font:
        FontWord(param);
        break;
      case TWord::Color:
        ColorWord(param);
        break;
      case TWord::Red:
        // Builds 0xRRGGBB: red goes into bits 16 to 23, green into bits 8 to 15, blue into bits 0
        // to 7.
        SetComponent(16, param);
        break;
      case TWord::Green:
        SetComponent(8, param);
        break;
      case TWord::Blue:
        SetComponent(0, param);
        break;
      case TWord::Left:
        state_.align = TRtfAlign::Left;
        break;
      case TWord::Center:
        state_.align = TRtfAlign::Center;
        break;
      case TWord::Right:
        state_.align = TRtfAlign::Right;
        break;
      case TWord::Justify:
        state_.align = TRtfAlign::Justify;
        break;
      case TWord::AnsiCodePage:
        if (param > 0) ansiCodePage_ = param;
        break;
      case TWord::Ansi:
        ansiCodePage_ = 1252;
        break;
      case TWord::Mac:
        ansiCodePage_ = 10000;
        break;
      case TWord::Pc:
        ansiCodePage_ = 437;
        break;
      case TWord::Pca:
        ansiCodePage_ = 850;
        break;
      case TWord::DefaultFont:
        // Used for text whenever no \f is in effect (fontNumber is -1).
        defaultFont_ = param;
        break;
      case TWord::Uc:
        // The count of fallback characters is kept within 0 to 16.
        state_.uc = std::clamp(param, 0, 16);
        break;
      case TWord::U:
        Unicode(param);
        break;
      case TWord::FontCharset:
        // Sets the code page of the current table entry. An unlisted charset gives 0, which falls
        // back to the document's code page.
        if (state_.dest == TDest::FontTable) TableEntry().codePage = CharsetCodePage(param);
        break;
      case TWord::CodePage:
        if (state_.dest == TDest::FontTable && param > 0) TableEntry().codePage = param;
        break;
      case TWord::Bin:
        break;
    }
  }

  // Inside the font table, \fN starts or resumes entry N, and the cached font indices are dropped.
  // Once kMaxFonts numbers are stored, new numbers write into discarded_, which is never looked
  // up. In text, the word picks the font for the text that follows; in other destinations it is
  // ignored.
  void FontWord(int number) {
    if (state_.dest == TDest::FontTable) {
      // A table larger than any real one keeps its first fonts.
      fontNumberIndex_.clear();
      if (fonts_.size() < kMaxFonts || fonts_.count(number))
        tableEntry_ = &fonts_[number];
      else
        tableEntry_ = &discarded_;
    } else if (state_.dest == TDest::Text) {
      state_.fontNumber = number;
    }
  }

  // An index outside the table, or an automatic entry (-1), leaves hasColor false, so the text
  // takes the default colour.
  void ColorWord(int index) {
    state_.format.hasColor = false;
    if (index >= 0 && static_cast<size_t>(index) < colors_.size() && colors_[index] >= 0) {
      state_.format.hasColor = true;
      state_.format.rgb = static_cast<uint32_t>(colors_[index]);
    }
  }

  // The first component turns the automatic -1 into 0. For example, \red255\green128\blue0; stores
  // 0xFF8000 when the ';' is read. An entry with no components stays -1.
  void SetComponent(int shift, int value) {
    if (state_.dest != TDest::ColorTable) return;
    if (color_ < 0) color_ = 0;
    color_ = (color_ & ~(0xFF << shift)) | (std::clamp(value, 0, 255) << shift);
  }

  void Unicode(int value) {
    if (state_.dest != TDest::Text || value < -32768 || value > 65535) return;
    const auto unit = static_cast<char16_t>(value < 0 ? value + 65536 : value);
    // Paragraphs end only at \par and its kin, so that they can be counted by "\n".
    if (unit != u'\n' && unit != u'\r') Emit(std::u16string_view(&unit, 1));
    skipChars_ = state_.uc;
  }

  // Routes one byte by destination. Only Text bytes become document text.
  void TextByte(char c) {
    switch (state_.dest) {
      case TDest::Skip:
        return;
      case TDest::FontTable:
        FontNameByte(c);
        return;
      case TDest::ColorTable:
        // A ';' closes the colour entry being built, which may still be -1, and starts the next
        // one.
        if (c == ';' && colors_.size() < kMaxColors) {
          colors_.push_back(color_);
          color_ = -1;
        }
        return;
      case TDest::Text:
        break;
    }
    if (skipChars_ > 0) {
      --skipChars_;
      return;
    }
    // Line breaks in the source are layout of the file, not of the text.
    if (c == '\r' || c == '\n' || c == '\0') return;
    pending_.push_back(c);
  }

  // Bytes up to ';' form the name, capped at 256. The cache is cleared because a changed name can
  // change the font's index.
  void FontNameByte(char c) {
    TFontEntry& font = TableEntry();
    if (font.named) return;
    fontNumberIndex_.clear();
    if (c == ';') {
      font.named = true;
      return;
    }
    if (font.name.size() < 256 && c != '\r' && c != '\n') font.name.push_back(c);
  }

  // Name bytes or \fcharset that come before any \f in the table go to font 0.
  TFontEntry& TableEntry() {
    if (!tableEntry_) tableEntry_ = &fonts_[0];
    return *tableEntry_;
  }

  // Works only in the Text destination. The pending bytes are flushed before the "\n" so they
  // precede it. Alignments are recorded only for paragraphs that are not left-aligned; a paragraph
  // not listed is left-aligned.
  void Paragraph() {
    if (state_.dest != TDest::Text) return;
    Flush();
    Emit(u"\n");
    if (state_.align != TRtfAlign::Left) doc_.aligns.push_back({paragraph_, state_.align});
    ++paragraph_;
  }

  int EffectiveFont() const { return state_.fontNumber >= 0 ? state_.fontNumber : defaultFont_; }

  // The font's own code page wins when it is positive. For example, \f1 with \fcharset204 decodes
  // through 1251; otherwise \ansicpg or the charset word decides.
  int CodePage() const {
    const auto it = fonts_.find(EffectiveFont());
    return it != fonts_.end() && it->second.codePage > 0 ? it->second.codePage : ansiCodePage_;
  }

  // Decoders are kept per code page so repeated flushes do not rebuild them. When 16 are cached
  // and another page is needed, the cache is emptied first.
  void Flush() {
    if (pending_.empty()) return;
    std::u16string text;
    const int page = CodePage();
    auto decoder = decoders_.find(page);
    if (decoder == decoders_.end() && decoders_.size() >= 16) decoders_.clear();
    if (decoder == decoders_.end()) decoder = decoders_.emplace(page, TCodePageDecoder(page)).first;
    decoder->second.Append(pending_, text);
    pending_.clear();
    Emit(text);
  }

  // Appends text in the group's character format.
  void Emit(std::u16string_view text) {
    // Text outside the Text destination is dropped.
    if (text.empty() || state_.dest != TDest::Text) return;
    TRtfCharFormat format = state_.format;
    format.font = FontIndex(EffectiveFont());
    // A span starts only where the format changes, and formatIndex_ stores each distinct format
    // once. For example, "a{\b b}c" gives formats [plain, bold] and spans {0,0}, {1,1}, {2,0}.
    // Span positions are UTF-16 offsets into doc_.text.
    if (lastFormat_ < 0 || !(format == doc_.formats[lastFormat_])) {
      const auto key =
          std::make_tuple(format.font, format.halfPoints, format.bold, format.italic,
                          format.underline, format.strike, format.hasColor, format.rgb);
      auto it = formatIndex_.find(key);
      if (it == formatIndex_.end()) {
        it = formatIndex_.emplace(key, static_cast<int>(doc_.formats.size())).first;
        doc_.formats.push_back(format);
      }
      if (it->second != lastFormat_) doc_.spans.push_back({doc_.text.size(), it->second});
      lastFormat_ = it->second;
    }
    doc_.text += text;
  }

  // The document's index of a font of the table, by family name; -1 for an unknown font.
  int FontIndex(int number) {
    // The cache is keyed by font number and cleared whenever the font table changes.
    const auto cached = fontNumberIndex_.find(number);
    if (cached != fontNumberIndex_.end()) return cached->second;
    return fontNumberIndex_[number] = NamedFontIndex(number);
  }

  // The name is trimmed and decoded as code page 1252 whatever the font's charset, then stored as
  // UTF-8. An empty name gives -1. Fonts with the same family name share one index in doc_.fonts.
  int NamedFontIndex(int number) {
    const auto entry = fonts_.find(number);
    if (entry == fonts_.end()) return -1;
    std::u16string wide;
    TCodePageDecoder(1252).Append(std::string(Trim(entry->second.name)), wide);
    const std::string name = Utf16ToUtf8(wide);
    if (name.empty()) return -1;
    const auto it = fontIndex_.find(name);
    if (it != fontIndex_.end()) return it->second;
    doc_.fonts.push_back(name);
    return fontIndex_[name] = static_cast<int>(doc_.fonts.size() - 1);
  }

  std::string_view data_;
  size_t pos_ = 0;
  // Set when the document's own group closes; Run stops there.
  bool ended_ = false;
  std::vector<TGroupState> stack_;
  TGroupState state_;
  int overflow_ = 0;  // open groups beyond kMaxRtfDepth, skipped whole
  std::string pending_;
  int skipChars_ = 0;
  int ansiCodePage_ = 1252;
  int defaultFont_ = 0;
  std::map<int, TFontEntry> fonts_;
  TFontEntry* tableEntry_ = nullptr;  // the font table's entry being read
  // Receives the table entries beyond kMaxFonts.
  TFontEntry discarded_;
  std::map<int, int> fontNumberIndex_;  // font number -> index in doc_.fonts
  std::vector<int64_t> colors_;         // 0xRRGGBB, or -1 for the automatic colour
  // The colour entry being built: -1 until a component is set.
  int64_t color_ = -1;
  std::map<int, TCodePageDecoder> decoders_;
  std::map<std::tuple<int, int, bool, bool, bool, bool, bool, uint32_t>, int> formatIndex_;
  std::map<std::string, int> fontIndex_;
  TRtfDocument doc_;
  size_t paragraph_ = 0;
  // Index in doc_.formats of the last span's format, or -1 before any text.
  int lastFormat_ = -1;
};

}  // namespace

// Checks only this case-sensitive prefix.
bool LooksLikeRtf(std::string_view data) {
  return data.starts_with("{\\rtf");
}

// With the '{' removed, the matching '}' closes on an empty stack and ends parsing.
TRtfDocument ReadRtf(std::string_view data) {
  // The document's own group is opened by its first "{".
  if (!data.empty() && data.front() == '{') data.remove_prefix(1);
  return TRtfParser(data).Run();
}

}  // namespace pixolet
