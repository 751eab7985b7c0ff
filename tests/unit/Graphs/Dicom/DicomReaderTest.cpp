// The DICOM and Genesis header reader and the pixel reading of the DICOM display path: every
// corpus file (header values, messages, pixels against the references) and small files built
// here for recognition, transfer syntaxes, byte-order flips, sequences, hostile lengths, the
// bits messages, the Genesis messages and the sample layouts.

#include "Graphs/Dicom/DICOM.h"
#include "support/ByteWriters.h"
#include "support/ReferenceDistance.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace pixolet {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::PutU16;
using test::PutU32;
using Messages = std::vector<std::string>;

const fs::path kCorpus = test::CorpusDir();

// Builds data-set elements in one byte order, with or without explicit value representations.
struct DataSet {
  // By default elements are little-endian with explicit value representations; both flags apply to
  // every element written by this builder.
  explicit DataSet(bool bigEndian = false, bool implicitVr = false)
      : big(bigEndian), implicit(implicitVr) {}
  bool big;
  bool implicit;
  // Tests splice the bytes of several builders together to mix byte orders or nest items in a
  // sequence.
  Bytes b;

  // An element header with the given length (the value is added separately).
  DataSet& Header(unsigned group, unsigned number, const std::string& vr, uint32_t length) {
    PutU16(b, group, big);
    PutU16(b, number, big);
    // An empty vr writes the implicit 8-byte header (tag plus 4-byte length) even in an explicit
    // data set, which the item and delimiter tags in group FFFE need.
    if (implicit || vr.empty()) {
      PutU32(b, length, big);
    } else if (vr == "OB" || vr == "OW" || vr == "SQ" || vr == "UN" || vr == "UT") {
      b.insert(b.end(), {static_cast<uint8_t>(vr[0]), static_cast<uint8_t>(vr[1]), 0, 0});
      PutU32(b, length, big);
    } else {
      // All other representations get a 2-byte length and an 8-byte header.
      b.insert(b.end(), {static_cast<uint8_t>(vr[0]), static_cast<uint8_t>(vr[1])});
      PutU16(b, length, big);
    }
    return *this;
  }
  DataSet& Element(unsigned group, unsigned number, const std::string& vr, const Bytes& value) {
    Header(group, number, vr, static_cast<uint32_t>(value.size()));
    b.insert(b.end(), value.begin(), value.end());
    return *this;
  }
  DataSet& US(unsigned group, unsigned number, unsigned v) {
    Bytes value;
    PutU16(value, v, big);
    return Element(group, number, "US", value);
  }
  DataSet& Text(unsigned group, unsigned number, const std::string& vr, std::string s) {
    // Pads odd text to an even length, with a NUL for UI and a space otherwise. For example, the
    // 19-character explicit little-endian UID becomes 20 bytes.
    if (s.size() % 2) s += vr == "UI" ? '\0' : ' ';
    return Element(group, number, vr, Bytes(s.begin(), s.end()));
  }
  // Rows, columns, bits allocated and stored, then the pixel data.
  DataSet& Image(unsigned columns, unsigned rows, unsigned bits, const Bytes& pixels) {
    // Writes rows (0028,0010) before columns (0028,0011). Bits allocated and bits stored are set
    // to the same value.
    US(0x0028, 0x0010, rows).US(0x0028, 0x0011, columns);
    US(0x0028, 0x0100, bits).US(0x0028, 0x0101, bits);
    // 8-bit pixels go in as OB and wider ones as OW, so in explicit VR the pixel element always
    // has the 12-byte header.
    return Element(0x7FE0, 0x0010, bits == 8 ? "OB" : "OW", pixels);
  }
};

// A Part 10 file: preamble, "DICM", the meta group with the transfer syntax, then body.
Bytes Part10(const std::string& uid, const Bytes& body) {
  // The meta group is always written explicit little-endian, whatever the uid says. Only the body
  // follows the syntax being tested.
  DataSet meta;
  meta.Text(0x0002, 0x0010, "UI", uid);
  // The 128-byte preamble puts "DICM" at byte 128. With a 20-byte UID the meta group is 8 + 20
  // bytes, so the body starts at 160.
  Bytes file(128, 0);
  file.insert(file.end(), {'D', 'I', 'C', 'M'});
  file.insert(file.end(), meta.b.begin(), meta.b.end());
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

constexpr char kImplicitLE[] = "1.2.840.10008.1.2";
constexpr char kExplicitLE[] = "1.2.840.10008.1.2.1";
constexpr char kExplicitBE[] = "1.2.840.10008.1.2.2";

// ---- corpus ----------------------------------------------------------------------------------

struct CorpusHeader {
  const char* file;
  // These are the expected HeaderRead and PixelDataPresent. Compressed files read their header but
  // withhold pixels.
  bool read, pixels;
  uint32_t columns, rows;
  int bitsAllocated, bitsStored;
  bool littleEndian;
  Messages messages;
};

class DicomCorpus : public testing::TestWithParam<CorpusHeader> {};

TEST_P(DicomCorpus, HeaderValuesAndMessages) {
  const CorpusHeader& c = GetParam();
  const TDicomHeader h = ReadDicomHeader(kCorpus / "dicom" / c.file, false);
  EXPECT_EQ(h.HeaderRead, c.read);
  EXPECT_EQ(h.PixelDataPresent, c.pixels);
  EXPECT_EQ(h.Messages, c.messages);
  // An unread header leaves the size and bits fields unchecked, so the truncated row can give
  // zeros.
  if (!c.read) return;
  EXPECT_EQ(h.Columns, c.columns);
  EXPECT_EQ(h.Rows, c.rows);
  EXPECT_EQ(h.BitsAllocated, c.bitsAllocated);
  EXPECT_EQ(h.BitsStored, c.bitsStored);
  EXPECT_EQ(h.LittleEndian, c.littleEndian);
  // Every header that is read names the pixel data tag in its text, including compressed files
  // that offer no pixels.
  EXPECT_NE(h.HeaderText.find("(7FE0,0010)"), std::string::npos);
}

// The same message is expected from the JPEG corpus files and from the JPEG transfer-syntax cases.
const Messages kJpeg = {"Unable to extract JPEG: 4"};

INSTANTIATE_TEST_SUITE_P(
    All, DicomCorpus,
    testing::Values(
        CorpusHeader{"dicom_CT_small.dcm", true, true, 128, 128, 16, 16, true, {}},
        CorpusHeader{"dicom_JPEG-lossy.dcm", true, false, 256, 1024, 16, 12, true, kJpeg},
        CorpusHeader{"dicom_MR_small_RLE.dcm",
                     true,
                     false,
                     64,
                     64,
                     16,
                     16,
                     true,
                     {"Unable to extract lossless run length encoding: 5"}},
        CorpusHeader{"dicom_MR_small_bigendian.dcm", true, true, 64, 64, 16, 16, false, {}},
        CorpusHeader{"dicom_MR_small_implicit.dcm", true, true, 64, 64, 16, 16, true, {}},
        CorpusHeader{"dicom_MR_truncated.dcm",
                     false,
                     false,
                     0,
                     0,
                     0,
                     0,
                     true,
                     {"Dicom format exceeds file size."}},
        CorpusHeader{"dicom_SC_rgb_jpeg_dcmtk.dcm", true, false, 100, 100, 8, 8, true, kJpeg},
        CorpusHeader{"dicom_SC_rgb_small_odd.dcm", true, true, 3, 3, 8, 8, true, {}},
        CorpusHeader{"dicom_examples_palette.dcm", true, true, 800, 350, 8, 8, true, {}}));

using Gray = test::ReferencePicture;

// Pearson correlation with the reference over the pixels it does not clip to 0 or 255.
double UnclippedCorrelation(const TBitmap& b, const Gray& ref) {
  double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  for (uint32_t y = 0; y < ref.height; ++y)
    for (uint32_t x = 0; x < ref.width; ++x) {
      // The reference is tightly packed (ref.width bytes per row). The bitmap row may be wider,
      // but only its first ref.width bytes are read.
      const double r = ref.pixels[size_t{y} * ref.width + x];
      // Clipped reference pixels no longer depend linearly on the sample, so they would lower the
      // correlation of two linear mappings.
      if (r == 0 || r == 255) continue;
      const double v = b.ScanLine(static_cast<int>(y))[x];
      n += 1;
      sx += v;
      sy += r;
      sxx += v * v;
      syy += r * r;
      sxy += v * r;
    }
  // Covariance and variances are formed from the running sums, each multiplied by n.
  const double cov = sxy - sx * sy / n, vx = sxx - sx * sx / n, vy = syy - sy * sy / n;
  // Fewer than 100 usable pixels, or a flat side, gives 0. The caller's 0.99 check then fails
  // instead of dividing by zero.
  return n < 100 || vx <= 0 || vy <= 0 ? 0 : cov / std::sqrt(vx * vy);
}

TEST(DicomCorpusPixels, MinMaxMappedFileMatchesItsMinMaxReference) {
  // The reference of this file was made with a min-max window, as Pixolet maps: off by rounding.
  const TDicomPixels p = LoadDicomFile(kCorpus / "dicom" / "dicom_CT_small.dcm");
  ASSERT_TRUE(p.Loaded);
  EXPECT_TRUE(p.Messages.empty());
  const Gray ref =
      test::ReadReferencePng(kCorpus / "ref" / "dicom" / "dicom_CT_small.dcm.png", true);
  ASSERT_EQ(ref.width, 128u);
  EXPECT_EQ(p.Bitmap.PixelFormat(), TPixelFormat::pf8bit);
  // The 8-bit palette is a gray ramp: entry i holds gray i with a zero reserved byte.
  EXPECT_EQ(p.Bitmap.Palette()[200], (TRGBQuad{200, 200, 200, 0}));
  const int distance = test::ReferenceDistance(p.Bitmap, ref);
  // A negative distance is read as a size mismatch, hence the size in the message.
  EXPECT_GE(distance, 0) << "size " << p.Bitmap.Width() << "x" << p.Bitmap.Height();
  EXPECT_LE(distance, 1);
}

TEST(DicomCorpusPixels, ByteOrdersGiveTheSamePictureNearTheWindowedReference) {
  const TDicomPixels little = LoadDicomFile(kCorpus / "dicom" / "dicom_MR_small_implicit.dcm");
  const TDicomPixels big = LoadDicomFile(kCorpus / "dicom" / "dicom_MR_small_bigendian.dcm");
  ASSERT_TRUE(little.Loaded);
  ASSERT_TRUE(big.Loaded);
  // Only the first 64 bytes of each row are compared, which covers the image's 64 columns.
  for (int y = 0; y < 64; ++y)
    ASSERT_TRUE(std::equal(little.Bitmap.ScanLine(y), little.Bitmap.ScanLine(y) + 64,
                           big.Bitmap.ScanLine(y)))
        << "row " << y;
  // The reference uses the file's own window (centre 600, width 1600), Pixolet min to max: both
  // are linear in the sample where the window does not clip, so they correlate there.
  const Gray ref =
      test::ReadReferencePng(kCorpus / "ref" / "dicom" / "dicom_MR_small_implicit.dcm.png", true);
  ASSERT_EQ(ref.width, 64u);
  EXPECT_GT(UnclippedCorrelation(little.Bitmap, ref), 0.99);
}

TEST(DicomCorpusPixels, EightBitFilesKeepTheirBytesAndWidenToEight) {
  // Colour and palette files are shown as their first samples in gray, so only size and bytes.
  const fs::path odd = kCorpus / "dicom" / "dicom_SC_rgb_small_odd.dcm";
  const TDicomHeader h = ReadDicomHeader(odd, false);
  const TDicomPixels p = LoadDicomPixels(odd, h);
  ASSERT_TRUE(p.Loaded);
  // Three columns are widened to eight, the next multiple of eight.
  EXPECT_EQ(p.Bitmap.Width(), 8);
  EXPECT_EQ(p.Bitmap.Height(), 3);
  TMemoryStream file;
  file.LoadFromFile(odd);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(p.Bitmap.ScanLine(y)[x], x < 3 ? file.Bytes()[h.PixelDataOffset + y * 3 + x] : 0);

  const TDicomPixels palette = LoadDicomFile(kCorpus / "dicom" / "dicom_examples_palette.dcm");
  ASSERT_TRUE(palette.Loaded);
  EXPECT_EQ(palette.Bitmap.Width(), 800);
  EXPECT_EQ(palette.Bitmap.Height(), 350);
}

TEST(DicomCorpusPixels, CompressedAndTruncatedFilesShowTheirMessagesOnly) {
  const TDicomPixels jpeg = LoadDicomFile(kCorpus / "dicom" / "dicom_JPEG-lossy.dcm");
  EXPECT_FALSE(jpeg.Loaded);
  EXPECT_EQ(jpeg.Messages, kJpeg);
  const TDicomPixels cut = LoadDicomFile(kCorpus / "dicom" / "dicom_MR_truncated.dcm");
  EXPECT_FALSE(cut.Loaded);
  // The header walk's message comes first, then the loader's own.
  EXPECT_EQ(cut.Messages,
            (Messages{"Dicom format exceeds file size.", "Unable to load DICOM header segment."}));
}

// ---- recognition and the walk ----------------------------------------------------------------

Bytes SmallImageBody(bool big = false, bool implicit = false) {
  // A modality element, then a 2x2 8-bit image whose 4 pixel bytes end the body, written in the
  // requested byte order and layout.
  DataSet d{big, implicit};
  d.Text(0x0008, 0x0060, "CS", "MR").Image(2, 2, 8, {1, 2, 3, 4});
  return d.b;
}

TEST(DicomRecognition, MarkerAt128OrAtZero) {
  const TDicomHeader at128 = ReadDicomHeader(Part10(kExplicitLE, SmallImageBody()), false);
  EXPECT_TRUE(at128.HeaderRead);
  EXPECT_TRUE(at128.PixelDataPresent);
  EXPECT_EQ(at128.Columns, 2u);
  // The 4 pixel bytes end the file, so the data starts 4 bytes before its end.
  EXPECT_EQ(at128.PixelDataOffset, Part10(kExplicitLE, SmallImageBody()).size() - 4);

  Bytes atZero = Part10(kExplicitLE, SmallImageBody());
  // Removing the preamble leaves "DICM" at byte 0.
  atZero.erase(atZero.begin(), atZero.begin() + 128);
  const TDicomHeader h = ReadDicomHeader(atZero, false);
  EXPECT_TRUE(h.PixelDataPresent);
  EXPECT_EQ(h.PixelDataOffset, atZero.size() - 4);
  EXPECT_NE(h.HeaderText.find("(0008,0060) CS Modality: MR"), std::string::npos);
}

TEST(DicomRecognition, Part10FileWithModalityAt419IsNoGenesisTape) {
  DataSet d;
  // The body starts at 160; an OB element (12 + n bytes), then the modality header (8).
  d.Element(0x0009, 0x0010, "OB", Bytes(419 - 160 - 12 - 8, 0));
  d.Text(0x0008, 0x0060, "CS", "MR").Image(2, 2, 8, {1, 2, 3, 4});
  const Bytes file = Part10(kExplicitLE, d.b);
  ASSERT_EQ(std::string(file.begin() + 419, file.begin() + 421), "MR");
  const TDicomHeader h = ReadDicomHeader(file, false);
  EXPECT_TRUE(h.Messages.empty());
  EXPECT_TRUE(h.PixelDataPresent);
}

TEST(DicomRecognition, HeaderlessDataSetsByTheirFirstGroup) {
  struct Case {
    unsigned group;
    bool read;
  };
  for (const Case c : {Case{0x0000, true}, Case{0x0002, true}, Case{0x0004, true},
                       Case{0x0008, true}, Case{0x0010, false}, Case{0x0800, false}}) {
    SCOPED_TRACE(c.group);
    // 100 bytes: too short for a marker at 128, so only tried as a headerless data set.
    DataSet d{false, true};
    // Two implicit headers of 8 bytes plus values of 2 and 82 bytes make exactly 100 bytes.
    d.Element(c.group, 0x0001, "", {0, 0}).Element(c.group, 0x0002, "", Bytes(82, 'x'));
    ASSERT_EQ(d.b.size(), 100u);
    const TDicomHeader h = ReadDicomHeader(d.b, false);
    EXPECT_EQ(h.HeaderRead, c.read);
    EXPECT_TRUE(h.Messages.empty());
  }
}

TEST(DicomRecognition, MarkerAt128NeedsAFileLongerThan132Bytes) {
  Bytes file(128, 0xAA);  // neither a Genesis file nor a headerless data set
  file.insert(file.end(), {'D', 'I', 'C', 'M'});
  EXPECT_FALSE(ReadDicomHeader(file, false).HeaderRead);
  // 133 bytes, one more than preamble plus marker, is enough for the marker to count.
  file.push_back(0);
  EXPECT_TRUE(ReadDicomHeader(file, false).HeaderRead);
}

TEST(DicomWalk, HeaderlessImplicitDataSetGivesItsImage) {
  DataSet d{false, true};
  d.Text(0x0008, 0x0060, "CS", "CT").Image(3, 2, 16, Bytes(12, 7));
  const TDicomHeader h = ReadDicomHeader(d.b, false);
  EXPECT_TRUE(h.PixelDataPresent);
  EXPECT_EQ(h.Columns, 3u);
  EXPECT_EQ(h.Rows, 2u);
  EXPECT_EQ(h.PixelDataLength, 12u);
  EXPECT_EQ(h.PixelDataOffset, d.b.size() - 12);
  // Implicit data sets list no representation in the text, unlike the "CS" of the explicit case.
  EXPECT_NE(h.HeaderText.find("(0008,0060) Modality: CT"), std::string::npos);
}

struct SyntaxCase {
  std::string uid;
  // big and implicit choose how the body is written; pixels is whether pixel data must be offered.
  bool big, implicit, pixels;
  Messages messages;
};

class DicomTransferSyntax : public testing::TestWithParam<SyntaxCase> {};

TEST_P(DicomTransferSyntax, DecidesByteOrderLayoutAndMessages) {
  const SyntaxCase& c = GetParam();
  const TDicomHeader h = ReadDicomHeader(Part10(c.uid, SmallImageBody(c.big, c.implicit)), false);
  EXPECT_TRUE(h.HeaderRead);
  EXPECT_EQ(h.Messages, c.messages);
  EXPECT_EQ(h.PixelDataPresent, c.pixels);
  // The compressed syntaxes are little-endian too, so every case expects LittleEndian unless big
  // is set.
  EXPECT_EQ(h.LittleEndian, !c.big);
  EXPECT_EQ(h.Columns, 2u);
  EXPECT_EQ(h.BitsAllocated, 8);
}

INSTANTIATE_TEST_SUITE_P(
    All, DicomTransferSyntax,
    testing::Values(
        SyntaxCase{kImplicitLE, false, true, true, {}},
        SyntaxCase{kExplicitLE, false, false, true, {}},
        SyntaxCase{kExplicitBE, true, false, true, {}},
        SyntaxCase{"1.2.840.10008.1.2.4.50", false, false, false, {"Unable to extract JPEG: 4"}},
        SyntaxCase{"1.2.840.10008.1.2.4.91", false, false, false, {"Unable to extract JPEG: 4"}},
        SyntaxCase{"1.2.840.10008.1.2.5",
                   false,
                   false,
                   false,
                   {"Unable to extract lossless run length encoding: 5"}},
        SyntaxCase{"1.2.840.10008.1.2.3.1",
                   false,
                   false,
                   false,
                   {"Unable to extract unknown data type: 3"}}));

TEST(DicomWalk, LengthInTheWrongOrderSwitchesToLittleEndian) {
  // The syntax says big-endian, the data set is little-endian: its first 4-byte value's length
  // reads as 0x04000000.
  DataSet d{false, true};
  Bytes four{1, 2, 3, 4};
  // The 4-byte implicit length is written as 04 00 00 00, which reads as 0x04000000 in big-endian,
  // far beyond the file.
  d.Element(0x0008, 0x0016, "", four).Image(2, 2, 8, {1, 2, 3, 4});
  const TDicomHeader h = ReadDicomHeader(Part10(kExplicitBE, d.b), false);
  EXPECT_EQ(h.Messages, Messages{"Switching to little endian"});
  EXPECT_TRUE(h.PixelDataPresent);
  EXPECT_TRUE(h.LittleEndian);
  // After the switch the rest of the body also reads little-endian, so the image size comes out
  // right.
  EXPECT_EQ(h.Rows, 2u);
}

TEST(DicomWalk, LengthInTheWrongOrderSwitchesToBigEndianQuietly) {
  // A headerless start in little-endian, then big-endian elements: the first of them reads
  // as (0800,1600) with a length of 0x04000000.
  DataSet first{false, true};
  // A group-0008 element starts the data, which makes the headerless data set recognisable in
  // little-endian.
  first.Element(0x0008, 0x0000, "", {0, 0, 0, 0});
  DataSet rest{true, true};
  rest.Element(0x0008, 0x0016, "", {1, 2, 3, 4}).Image(2, 2, 16, Bytes(8, 1));
  first.b.insert(first.b.end(), rest.b.begin(), rest.b.end());
  const TDicomHeader h = ReadDicomHeader(first.b, false);
  // Unlike the switch to little-endian, this switch adds no message.
  EXPECT_TRUE(h.Messages.empty());
  EXPECT_TRUE(h.PixelDataPresent);
  EXPECT_FALSE(h.LittleEndian);
  EXPECT_EQ(h.BitsAllocated, 16);
}

TEST(DicomWalk, SequencesAreSkippedAndTheirImagesIgnored) {
  for (const bool implicit : {false, true}) {
    SCOPED_TRACE(implicit);
    DataSet d{false, implicit};
    // An icon sequence of undefined length, one item of undefined length holding an image.
    d.Header(0x0088, 0x0200, "SQ", 0xFFFFFFFF).Header(0xFFFE, 0xE000, "", 0xFFFFFFFF);
    d.Image(9, 9, 16, Bytes(162, 0));
    // The item delimiter, then the sequence delimiter, both of length 0, close the nested image.
    d.Header(0xFFFE, 0xE00D, "", 0).Header(0xFFFE, 0xE0DD, "", 0);
    // A sequence of defined length whose item holds rows.
    DataSet item{false, implicit};
    item.US(0x0028, 0x0010, 77);
    DataSet seq{false, implicit};
    // The item's length is its exact byte count, so the defined-length sequence ends where the
    // item does.
    seq.Header(0xFFFE, 0xE000, "", static_cast<uint32_t>(item.b.size()));
    seq.b.insert(seq.b.end(), item.b.begin(), item.b.end());
    d.Element(0x0040, 0x0260, "SQ", seq.b);
    d.Image(4, 3, 8, Bytes(12, 5));
    const Bytes file = Part10(implicit ? kImplicitLE : kExplicitLE, d.b);
    const TDicomHeader h = ReadDicomHeader(file, false);
    EXPECT_TRUE(h.Messages.empty());
    EXPECT_TRUE(h.PixelDataPresent);
    EXPECT_EQ(h.Columns, 4u);
    EXPECT_EQ(h.Rows, 3u);
    EXPECT_EQ(h.PixelDataLength, 12u);
    EXPECT_EQ(h.PixelDataOffset, file.size() - 12);
    // The verbose text also lists what lies inside the sequences.
    const TDicomHeader v = ReadDicomHeader(file, true);
    // Without verbose the text leaves out the nested image's rows; verbose shows them.
    EXPECT_EQ(h.HeaderText.find("Rows: 9"), std::string::npos);
    EXPECT_NE(v.HeaderText.find("Rows: 9"), std::string::npos);
  }
}

struct BitsCase {
  unsigned allocated, stored;
  Messages messages;
};

TEST(DicomWalk, BitsOtherThan8_12_16AreRefused) {
  const std::string prefix = "This software can only read 8, 12 and 16 bit DICOM files. This file ";
  for (const BitsCase& c :
       {BitsCase{32,
                 32,
                 {prefix + "allocates 32 bits per voxel.", prefix + "stores 32 bits per voxel."}},
        BitsCase{16, 10, {prefix + "stores 10 bits per voxel."}}, BitsCase{12, 12, {}}}) {
    SCOPED_TRACE(c.allocated);
    DataSet d;
    d.US(0x0028, 0x0010, 1).US(0x0028, 0x0011, 1);
    d.US(0x0028, 0x0100, c.allocated).US(0x0028, 0x0101, c.stored);
    d.Element(0x7FE0, 0x0010, "OW", Bytes(4, 0));
    const TDicomHeader h = ReadDicomHeader(Part10(kExplicitLE, d.b), false);
    EXPECT_TRUE(h.HeaderRead);
    EXPECT_EQ(h.Messages, c.messages);
    // Pixels are offered only when no message was raised.
    EXPECT_EQ(h.PixelDataPresent, c.messages.empty());
    // Refused bit counts are still recorded in the header.
    EXPECT_EQ(h.BitsAllocated, static_cast<int>(c.allocated));
  }
}

TEST(DicomWalk, ARepeatedProblemIsShownOnce) {
  DataSet d;
  // The same refused value 1000 times must still give one message.
  for (int i = 0; i < 1000; ++i) d.US(0x0028, 0x0100, 24);
  d.Image(1, 1, 8, {0});
  const TDicomHeader h = ReadDicomHeader(Part10(kExplicitLE, d.b), false);
  EXPECT_EQ(h.Messages, Messages{"This software can only read 8, 12 and 16 bit DICOM files. This "
                                 "file allocates 24 bits per voxel."});
  EXPECT_FALSE(h.PixelDataPresent);  // a problem shown withholds the pixels
}

TEST(DicomWalk, ValuesBeyondTheFileEndTheWalk) {
  struct Case {
    const char* vr;
    uint32_t length;
  };
  for (const Case c :
       {Case{"OB", 100}, Case{"OB", 0x7FFFFFFF}, Case{"UT", 0xFFFFFFFE}, Case{"LO", 100}}) {
    SCOPED_TRACE(c.length);
    DataSet d;
    d.US(0x0028, 0x0010, 2).Header(0x0009, 0x0010, c.vr, c.length);
    // Some data follows the header, but always less than the stated length.
    d.b.resize(d.b.size() + 20);
    const TDicomHeader h = ReadDicomHeader(Part10(kExplicitLE, d.b), false);
    EXPECT_FALSE(h.HeaderRead);
    EXPECT_FALSE(h.PixelDataPresent);
    EXPECT_EQ(h.Messages, Messages{"Dicom format exceeds file size."});
  }
}

// Nested sequences of undefined length without their delimiters (a damaged file): a few are
// walked, thousands end the walk with a message.
TEST(DicomWalk, DeepNestingEndsTheWalkWithAMessage) {
  struct Case {
    int levels;
    bool read;
    Messages messages;
  } const cases[] = {
      {10, true, {}},
      {3000,
       false,
       {"DICOM sequences are nested too deeply.", "Unable to load DICOM header segment."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levels);
    DataSet d;
    for (int i = 0; i < c.levels; ++i)
      d.Header(0x0040, 0x0260, "SQ", 0xFFFFFFFF).Header(0xFFFE, 0xE000, "", 0xFFFFFFFF);
    const Bytes file = Part10(kExplicitLE, d.b);
    EXPECT_EQ(ReadDicomHeader(file, false).HeaderRead, c.read);
    // No pixel data is written at any depth, so nothing loads. At 10 levels the load also adds no
    // message.
    const TDicomPixels p = LoadDicomFile(file);
    EXPECT_FALSE(p.Loaded);
    EXPECT_EQ(p.Messages, c.messages);
  }
}

TEST(DicomWalk, TruncatedFilesNeverOfferPixels) {
  const Bytes whole = Part10(kExplicitLE, SmallImageBody());
  // Every cut from 133 bytes up to 5 bytes short of the end loses at least all 4 pixel bytes and
  // the last byte of their header.
  for (size_t cut = 133; cut < whole.size() - 4; ++cut) {
    const Bytes part(whole.begin(), whole.begin() + static_cast<long>(cut));
    const TDicomHeader h = ReadDicomHeader(part, true);
    EXPECT_FALSE(h.PixelDataPresent) << cut;
    // Each truncated part may give at most one message.
    EXPECT_LE(h.Messages.size(), 1u);
  }
}

TEST(DicomWalk, TextValuesShowUnprintableBytesAsDots) {
  DataSet d;
  // The bytes 0x01 and 0xC3 are unprintable, so each shows as a dot.
  d.Element(0x0010, 0x0010, "PN", {'A', 0x01, 0xC3, 'B'}).Image(1, 1, 8, {0});
  const TDicomHeader h = ReadDicomHeader(Part10(kExplicitLE, d.b), false);
  EXPECT_NE(h.HeaderText.find("(0010,0010) PN Patient's Name: A..B\n"), std::string::npos);
}

TEST(DicomWalk, UnreadableFileIsNotAHeader) {
  // A file that cannot be opened is simply not a header, with no message.
  const TDicomHeader h = ReadDicomHeader(fs::path("/nonexistent/file.dcom"), false);
  EXPECT_FALSE(h.HeaderRead);
  EXPECT_TRUE(h.Messages.empty());
}

// ---- Genesis ---------------------------------------------------------------------------------

Bytes GenesisImageHeader(uint32_t headerLength, uint32_t width, uint32_t height, uint32_t depth) {
  // "IMGF", then header length, width, height and depth as big-endian 32-bit values. The result is
  // zero-filled to headerLength, so pixels start right after it.
  Bytes b{'I', 'M', 'G', 'F'};
  for (const uint32_t v : {headerLength, width, height, depth}) PutU32(b, v, true);
  b.resize(headerLength, 0);
  return b;
}

Bytes GenesisTape(const char* modality, bool label) {
  // The image header starts at byte 3180; the modality sits at bytes 419 and 420 of the
  // zero-filled lead.
  Bytes file(3180, 0);
  file[419] = static_cast<uint8_t>(modality[0]);
  file[420] = static_cast<uint8_t>(modality[1]);
  Bytes image = GenesisImageHeader(64, 2, 1, 16);
  // Turns the label into "XMGF" to test the missing-label message.
  if (!label) image[0] = 'X';
  file.insert(file.end(), image.begin(), image.end());
  file.insert(file.end(), {0x01, 0x00, 0x00, 0x10});  // two big-endian samples
  return file;
}

TEST(DicomGenesis, DiskFileGivesBigEndianSamples) {
  Bytes file = GenesisImageHeader(32, 3, 2, 16);
  // Six big-endian samples: 0, 10, 20, 30, 40, 50.
  for (int i = 0; i < 6; ++i) file.insert(file.end(), {0x00, static_cast<uint8_t>(i * 10)});
  const TDicomHeader h = ReadDicomHeader(file, false);
  EXPECT_TRUE(h.HeaderRead);
  EXPECT_TRUE(h.PixelDataPresent);
  EXPECT_EQ(h.Columns, 3u);
  EXPECT_EQ(h.Rows, 2u);
  EXPECT_FALSE(h.LittleEndian);
  EXPECT_EQ(h.PixelDataOffset, 32u);
  const TDicomPixels p = LoadDicomPixels(file, h);
  ASSERT_TRUE(p.Loaded);
  EXPECT_EQ(p.Bitmap.ScanLine(0)[0], 0);
  EXPECT_EQ(p.Bitmap.ScanLine(1)[2], 255);
  // Samples map from minimum to maximum: 0 gives 0 and 50 gives 255, and 10 gives 10 * 255 / 50 =
  // 51.
  EXPECT_EQ(p.Bitmap.ScanLine(0)[1], 51);
}

TEST(DicomGenesis, TapeFormatAndItsMessages) {
  const TDicomHeader ok = ReadDicomHeader(GenesisTape("CT", true), false);
  EXPECT_TRUE(ok.PixelDataPresent);
  EXPECT_EQ(ok.PixelDataOffset, 3180u + 64);
  EXPECT_EQ(ok.Columns, 2u);

  const TDicomHeader noLabel = ReadDicomHeader(GenesisTape("MR", false), false);
  EXPECT_FALSE(noLabel.HeaderRead);
  EXPECT_EQ(noLabel.Messages, Messages{"This image does not have the required label 'IMGF'. "
                                       "This is not a Genesis DAT image."});

  Bytes shortTape = GenesisTape("MR", true);
  shortTape.resize(1000);
  const TDicomHeader tooSmall = ReadDicomHeader(shortTape, false);
  EXPECT_FALSE(tooSmall.HeaderRead);
  EXPECT_EQ(tooSmall.Messages, Messages{"This file is to small to be a Genesis DAT format image."});

  // Recognition only sends MR and CT tapes here; the reader itself checks the modality too.
  const TDicomHeader other = ReadGenesisHeader(GenesisTape("US", true));
  EXPECT_FALSE(other.HeaderRead);
  EXPECT_EQ(other.Messages,
            Messages{"Is this a Genesis DAT image? The modality is US. Expected 'MR' or 'CT'."});
  EXPECT_FALSE(ReadDicomHeader(GenesisTape("US", true), false).HeaderRead);
}

// ---- pixels ----------------------------------------------------------------------------------

TDicomHeader Header(uint32_t columns, uint32_t rows, int bits, int stored, bool little,
                    uint64_t offset = 0) {
  // Builds a header as if read, so pixel tests skip the walk. With offset 0, the pixel data starts
  // at the first byte of the data passed in.
  TDicomHeader h;
  h.HeaderRead = h.PixelDataPresent = true;
  h.Columns = columns;
  h.Rows = rows;
  h.BitsAllocated = bits;
  h.BitsStored = stored;
  h.LittleEndian = little;
  h.PixelDataOffset = offset;
  return h;
}

std::vector<int> Row(const TDicomPixels& p, int y = 0) {
  // Returns the bitmap's full width, so the black padding to a multiple of eight is part of every
  // row.
  return {p.Bitmap.ScanLine(y), p.Bitmap.ScanLine(y) + p.Bitmap.Width()};
}

TEST(DicomPixels, TwelveBitSamplesUnpackAsTheViewReadsThem) {
  // 3 bytes, two samples: (0x12 << 4 | 0x4) = 0x124 and 0x30 | 0x5 | 0x600 = 0x635; then one
  // sample from the last two bytes: 0x000.
  const Bytes data{0x12, 0x34, 0x56, 0x00, 0x00};
  const TDicomPixels p = LoadDicomPixels(data, Header(3, 1, 12, 12, true));
  ASSERT_TRUE(p.Loaded);
  const int lo = 0, hi = 0x635;
  // The minimum is the third sample, 0, and the maximum is 0x635 = 1589. So 0x124 = 292 maps to
  // 292 * 255 / 1589 = 46 with integer division.
  EXPECT_EQ(Row(p), (std::vector<int>{(0x124 - lo) * 255 / (hi - lo), 255, 0, 0, 0, 0, 0, 0}));
}

TEST(DicomPixels, SixteenBitSamplesFollowTheByteOrder) {
  const Bytes data{0x00, 0x01, 0x00, 0x03, 0x00, 0x02};
  // Big-endian gives 1, 3 and 2, so the minimum is 1 and the maximum 3, and 2 maps to 1 * 255 / 2
  // = 127.
  EXPECT_EQ(Row(LoadDicomPixels(data, Header(3, 1, 16, 16, false))),
            (std::vector<int>{0, 255, 127, 0, 0, 0, 0, 0}));
  // Read little-endian the same bytes are 0x0100, 0x0300, 0x0200.
  EXPECT_EQ(Row(LoadDicomPixels(data, Header(3, 1, 16, 16, true))),
            (std::vector<int>{0, 255, 127, 0, 0, 0, 0, 0}));
  const Bytes mixed{0x01, 0x00, 0x00, 0x01};  // LE: 1, 256; BE: 256, 1
  EXPECT_EQ(Row(LoadDicomPixels(mixed, Header(2, 1, 16, 16, true))),
            (std::vector<int>{0, 255, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Row(LoadDicomPixels(mixed, Header(2, 1, 16, 16, false))),
            (std::vector<int>{255, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(DicomPixels, EqualSamplesAndFewBitsStoredAreShownPlainly) {
  // Equal samples give all black, with no division by a zero range.
  EXPECT_EQ(Row(LoadDicomPixels(Bytes(4, 9), Header(2, 1, 16, 16, true))),
            (std::vector<int>(8, 0)));
  const Bytes data{0x10, 0x00, 0x34, 0x12};  // 16 and 0x1234 with 8 bits stored
  // With 8 bits stored the samples are not rescaled: 16 shows as 16 and 0x1234 as 255.
  EXPECT_EQ(Row(LoadDicomPixels(data, Header(2, 1, 16, 8, true))),
            (std::vector<int>{16, 255, 0, 0, 0, 0, 0, 0}));
}

TEST(DicomPixels, RowsWidenToAMultipleOfEightWithBlack) {
  DataSet d;
  d.Image(510, 2, 8, Bytes(1020, 200));
  const TDicomPixels p = LoadDicomFile(Part10(kExplicitLE, d.b));
  ASSERT_TRUE(p.Loaded);
  // 510 columns widen to 512, and the two added columns are black.
  EXPECT_EQ(p.Bitmap.Width(), 512);
  EXPECT_EQ(p.Bitmap.ScanLine(1)[509], 200);
  EXPECT_EQ(p.Bitmap.ScanLine(1)[510], 0);
  EXPECT_EQ(p.Bitmap.ScanLine(1)[511], 0);
}

TEST(DicomPixels, ShortDataAndHugeSizesShowTheMessage) {
  const std::string message = "This file does not have enough data for the image size.";
  struct Case {
    uint32_t columns, rows;
    int bits;
    size_t bytes;
    uint64_t offset;
  };
  for (const Case c : {Case{4, 4, 8, 15, 0}, Case{3, 1, 12, 4, 0}, Case{2, 2, 16, 100, 93},
                       Case{0xFFFFFFFF, 0xFFFFFFFF, 16, 64, 0}, Case{1, 1, 8, 4, ~0ull}}) {
    SCOPED_TRACE(c.columns);
    const TDicomPixels p = LoadDicomPixels(
        Bytes(c.bytes, 1), Header(c.columns, c.rows, c.bits, c.bits, true, c.offset));
    EXPECT_FALSE(p.Loaded);
    EXPECT_EQ(p.Messages, Messages{message});
  }
  // 32-bit samples do not load; the message is not checked here.
  EXPECT_FALSE(LoadDicomPixels(Bytes(100, 1), Header(2, 2, 32, 32, true)).Loaded);
}

TEST(DicomPixels, ZeroRowsOrColumnsShowTheMessage) {
  for (const auto& [columns, rows] : {std::pair{0u, 2u}, std::pair{2u, 0u}}) {
    SCOPED_TRACE(rows);
    DataSet d;
    // Pixel data is still present; only the zero dimension must stop the load.
    d.Image(columns, rows, 8, Bytes(4, 1));
    const TDicomPixels p = LoadDicomFile(Part10(kExplicitLE, d.b));
    EXPECT_FALSE(p.Loaded);
    EXPECT_EQ(p.Messages, Messages{"This file gives its image no rows or no columns."});
  }
}

}  // namespace
}  // namespace pixolet
