// The thumbnail store: its rules (size, age, names, maintenance, progress), damaged files and
// thumbnails, what survives a killed process, and the thumbnail codec and file ages it rests on.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <unordered_set>
#include <vector>

#include "browse/store/StoreNames.h"
#include "browse/store/ThumbCodec.h"
#include "browse/store/ThumbDataClient.h"
#include "platform/fs/FileAge.h"
#include "platform/paths/Paths.h"
#include "support/ByteWriters.h"
#include "support/TestHome.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::WriteBytes;

// A photo-like 24-bit picture: gradients, a hard edge, some noise and a flat run.
TBitmap Picture(int w, int h, int seed, TPixelFormat format = TPixelFormat::pf24bit) {
  TBitmap b;
  b.SetPixelFormat(format);
  b.SetSize(w, h);
  // The seed shifts the starting state of the noise generator, so pictures with different seeds
  // differ in every channel and not just by an offset.
  uint32_t noise = 2463534242u + seed;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // One xorshift step per pixel. Its low three bits (noise & 7) add 0 to 7 levels of noise to
      // each channel.
      noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
      const auto v = [&](int base) {
        // The left quarter of the columns is a flat value of 40 in every colour channel, which
        // gives the flat run and the hard edge at x = w / 4. For example, with w = 160, columns 0
        // to 39 are flat. The cast wraps larger bases modulo 256.
        return static_cast<uint8_t>(x < w / 4 ? 40 : base + (noise & 7));
      };
      // Alpha is a ramp of x * 5, wrapping modulo 256 (x = 60 gives 44), only for 32-bit pictures.
      // Every other format gets 255.
      b.SetPixelColor(x, y,
                      {v(x * 2 + seed * 50), v(y * 3 + seed * 30), v((x + y + seed * 70) & 255),
                       static_cast<uint8_t>(format == TPixelFormat::pf32bit ? x * 5 : 255)});
    }
  return b;
}

bool SamePixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat())
    return false;
  // Only the bytes that hold pixels are compared, so any row padding is ignored. For example, 13
  // pixels at 24 bits give a 39-byte row.
  const size_t row = static_cast<size_t>(a.Width()) * BitsPerPixelOf(a.PixelFormat()) / 8;
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.ScanLine(y), b.ScanLine(y), row) != 0) return false;
  return true;
}

// The same picture after a lossy round trip: same size and format, mean error under 8 levels
// (JPEG quality 90 on these noisy pictures errs by about 5; another picture by about 60).
bool Near(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat())
    return false;
  int64_t error = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const TRGBQuad p = a.PixelColor(x, y), q = b.PixelColor(x, y);
      error += std::abs(p.rgbRed - q.rgbRed) + std::abs(p.rgbGreen - q.rgbGreen) +
               std::abs(p.rgbBlue - q.rgbBlue) + std::abs(p.rgbReserved - q.rgbReserved);
    }
  // The limit is 8 levels times three channels per pixel, even though the alpha difference is
  // summed too. For 160 x 120 the summed error must stay under 460800.
  return error < int64_t{8} * 3 * a.Width() * a.Height();
}

fs::path Store() {
  return paths::ThumbStoreDir();
}

// A folder with image files below the test home.
fs::path Folder(const std::string& name, std::initializer_list<const char*> files) {
  const fs::path dir = test::home() / "photos" / name;
  fs::create_directories(dir);
  for (const char* f : files) std::ofstream(dir / f) << "x";
  return dir;
}

int64_t Scalar(const fs::path& db, const std::string& sql) {
  sqlite3* h = nullptr;
  // -1 is the result whenever the file cannot be opened, the statement cannot be prepared, or it
  // returns no row. Statements such as UPDATE therefore yield -1 on success.
  int64_t value = -1;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      value = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return value;
}

int64_t IndexRows() {
  // The index file holds one Folders row per folder that has stored thumbnails.
  return Scalar(Store() / "Pixoler.dat", "SELECT count(*) FROM Folders");
}

std::vector<fs::path> DataFiles() {
  // Collects only files with the .px extension. directory_iterator gives no order, so callers that
  // index into the result rely on there being exactly one file.
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(Store()))
    if (e.path().extension() == ".px") files.push_back(e.path());
  return files;
}

// ---- Codec ----

TEST(ThumbCodec, RoundTripsExactly) {
  TBitmap paletted = Picture(9, 5, 3);
  paletted.SetPixelFormat(TPixelFormat::pf8bit);
  TBitmap flat;
  // A bitmap left in its default pixel format and colour gives 600 identical pixels, one run that
  // crosses row ends.
  flat.SetSize(200, 3);  // one long run across rows
  const struct {
    const char* name;
    TBitmap in;
  } cases[] = {{"photo", Picture(160, 120, 1)},
               {"one pixel", Picture(1, 1, 2)},
               {"odd width", Picture(13, 7, 4)},
               {"alpha", Picture(31, 9, 5, TPixelFormat::pf32bit)},
               {"flat", flat},
               {"paletted", paletted}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The true argument asks for the exact encoding. The same call with the default argument gives
    // the JPEG method checked in the next test.
    const TBitmap out = DecodeThumb(EncodeThumb(c.in, true));
    TBitmap expected = c.in;
    // Only 32-bit pictures come back in their own format. Paletted and default-format inputs are
    // expected as 24-bit, so they are compared after the same conversion.
    if (expected.PixelFormat() != TPixelFormat::pf32bit)
      expected.SetPixelFormat(TPixelFormat::pf24bit);
    EXPECT_TRUE(SamePixels(out, expected));
  }
}

TEST(ThumbCodec, OpaqueThumbnailsAreHighQualityJpeg) {
  const TBitmap in = Picture(160, 120, 1);
  const Bytes blob = EncodeThumb(in);
  // Byte 9 of the blob is the method byte, as the header built in the next test shows.
  EXPECT_EQ(blob[9], 2);  // the JPEG method
  // The JPEG blob must be less than half the size of the exact blob of the same picture.
  EXPECT_LT(blob.size(), EncodeThumb(in, true).size() / 2);
  EXPECT_TRUE(Near(DecodeThumb(blob), in));
  // Guards against Near being too loose: a picture with another seed must fail the tolerance.
  EXPECT_FALSE(Near(DecodeThumb(blob), Picture(160, 120, 2)));
  // A picture with alpha gets method 1 even without asking for exact, so its alpha is not lost to
  // JPEG.
  EXPECT_EQ(EncodeThumb(Picture(8, 8, 1, TPixelFormat::pf32bit))[9], 1);  // alpha stays exact
}

TEST(ThumbCodec, RefusesDamagedBlobs) {
  const Bytes good = EncodeThumb(Picture(20, 10, 1), true);
  const Bytes jpeg = EncodeThumb(Picture(20, 10, 1));
  const auto jpegWith = [&](size_t at, uint8_t value) {
    Bytes b = jpeg;
    b[at] = value;
    return b;
  };
  const auto with = [&](size_t at, uint8_t value) {
    Bytes b = good;
    b[at] = value;
    return b;
  };
  // A blob of one run op (0xC0 | n-1 repeats the start pixel n times) for a w x h picture.
  const auto runs = [](int w, int h, Bytes ops) {
    const auto n = static_cast<uint32_t>(ops.size());
    // Header layout: "PXT1", width and height as 16-bit little-endian values at bytes 4 and 6,
    // channels at byte 8, method at byte 9, and the op byte count as 32-bit little-endian at byte
    // 10, giving 14 bytes before the ops.
    Bytes b = {'P',
               'X',
               'T',
               '1',
               static_cast<uint8_t>(w),
               0,
               static_cast<uint8_t>(h),
               0,
               3,
               1,
               static_cast<uint8_t>(n),
               static_cast<uint8_t>(n >> 8),
               0,
               0};
    for (uint8_t op : ops) b.push_back(op);
    return b;
  };
  // 0xC3 repeats the start pixel 4 times, exactly 2 x 2, so the run cases below differ from a
  // valid blob in one respect only. 0xC4 gives 5 pixels and 0xC2 gives 3.
  ASSERT_NO_THROW(DecodeThumb(runs(2, 2, {0xC3})));
  const struct {
    const char* name;
    Bytes blob;
  } cases[] = {
      {"empty", {}},
      {"header only", Bytes(good.begin(), good.begin() + 12)},
      {"truncated", Bytes(good.begin(), good.end() - 1)},
      {"trailing byte",
       [&] {
         Bytes b = good;
         b.push_back(0);
         return b;
       }()},
      {"magic", with(0, 'Q')},
      {"zero width",
       [&] {
         Bytes b = good;
         // A width of 0 must be refused even though the rest of the blob is the same.
         b[4] = b[5] = 0;
         return b;
       }()},
      {"too wide",
       [&] {
         Bytes b = good;
         // Little-endian bytes 0x01 and 0x20 give a width of 0x2001, which is 8193.
         b[4] = 0x01;
         b[5] = 0x20;
         return b;
       }()},
      {"channels", with(8, 5)},
      {"method", with(9, 7)},
      {"length", with(10, static_cast<uint8_t>(good[10] + 1))},
      {"run past the end", runs(2, 2, {0xC4})},
      {"pixels missing", runs(2, 2, {0xC2})},
      {"alpha op without alpha", runs(1, 1, {0xFF, 1, 2, 3, 4})},
      {"huge claim, few bytes", runs(4096, 4096, {0xFD})},
      {"jpeg truncated", Bytes(jpeg.begin(), jpeg.end() - 40)},
      {"jpeg other width", jpegWith(4, 21)},
      {"jpeg other height", jpegWith(6, 9)},
      {"jpeg with alpha", jpegWith(8, 4)},
      {"jpeg garbage",
       [&] {
         // Everything from byte 12 on is overwritten, so the JPEG data is gone while the magic,
         // size, channel and method bytes stay intact.
         Bytes b = jpeg;
         std::fill(b.begin() + 12, b.end(), 0x41);
         return b;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every damaged blob must raise EInvalidGraphic, not another exception or a bitmap.
    EXPECT_THROW(DecodeThumb(c.blob), EInvalidGraphic);
  }
}

// ---- File ages and names ----

TEST(FileAge, PacksLocalTimeInTwoSecondSteps) {
  // Packing: year - 1980 from bit 25, month from bit 21, day from bit 16, hour from bit 11, minute
  // from bit 5, and seconds / 2 in the low bits. For example, 31 s packs as 15 and unpacks as 30.
  // 1980-01-01 packs as 0x00210000. Dates before 1980 clamp to that value, and dates past the
  // range clamp to 2107-12-31 23:59:58, because year field 127 means 2107.
  const struct {
    TDosDateTime in;
    uint32_t packed;
    TDosDateTime back;
  } cases[] = {
      {{1980, 1, 1, 0, 0, 0}, 0x00210000u, {1980, 1, 1, 0, 0, 0}},
      {{2007, 6, 15, 13, 45, 31},
       (27u << 25 | 6u << 21 | 15u << 16 | 13u << 11 | 45u << 5 | 15u),
       {2007, 6, 15, 13, 45, 30}},
      {{1970, 5, 5, 5, 5, 5}, 0x00210000u, {1980, 1, 1, 0, 0, 0}},
      {{2200, 1, 1, 0, 0, 0},
       (127u << 25 | 12u << 21 | 31u << 16 | 23u << 11 | 59u << 5 | 29u),
       {2107, 12, 31, 23, 59, 58}},
  };
  for (const auto& c : cases) {
    // Compares the raw packed value as well as the round trip, so the bit layout itself is fixed
    // by these cases.
    EXPECT_EQ(static_cast<uint32_t>(PackFileAge(c.in)), c.packed);
    EXPECT_EQ(UnpackFileAge(PackFileAge(c.in)), c.back);
  }
}

TEST(FileAge, OfAFileIsItsLocalModificationTime) {
  const fs::path f = test::writeFile("a.jpg", "x");
  std::tm local{};
  // tm_mon counts from 0, so 2 is March. tm_isdst = -1 lets mktime choose daylight saving for the
  // local zone.
  local.tm_year = 2011 - 1900, local.tm_mon = 2, local.tm_mday = 4;
  local.tm_hour = 5, local.tm_min = 6, local.tm_sec = 9, local.tm_isdst = -1;
  const timespec times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
  // The 9 seconds set on the file come back as 8, one two-second step down.
  EXPECT_EQ(UnpackFileAge(FileAgeOf(f)), (TDosDateTime{2011, 3, 4, 5, 6, 8}));
  // A file that does not exist gives kNoFileAge rather than throwing.
  EXPECT_EQ(FileAgeOf(test::home() / "missing.jpg"), kNoFileAge);
}

TEST(StoreNames, FoldCaseOfUnicodeAndKeepOtherBytes) {
  EXPECT_EQ(FoldName("Bob's PICS.JPG"), "bob's pics.jpg");
  // Letters outside ASCII are lower-cased as whole UTF-8 characters.
  EXPECT_EQ(FoldName("ÄRGER Öl Ω"), "ärger öl ω");
  // Bytes that are not valid UTF-8 are kept as they are, while the ASCII B after them is still
  // folded.
  EXPECT_EQ(FoldName("a\xC3(\xFF"
                     "B"),
            "a\xC3(\xFF"
            "b");  // not UTF-8: kept
  // Folding maps single characters only: ß is not expanded to ss, so the two names stay different.
  EXPECT_NE(FoldName("straße"), FoldName("strasse"));
}

// ---- Store rules ----

TEST(ThumbStore, FindsWhatWasAddedAfterReopening) {
  const TBitmap a = Picture(100, 75, 1), b = Picture(60, 100, 2);
  {
    // The inner scope destroys the first client before a second one opens the same store, so the
    // rows must reach disk on destruction.
    TThumbDataClient store(Store());
    store.OpenFolder("/photos/2007", 100, 100);
    EXPECT_FALSE(store.FindThumb("a.jpg", 10));
    store.AddThumb("a.jpg", a, 10);
    store.AddThumb("b.jpg", b, 20);
    EXPECT_EQ(store.CurrentFolder(), "/photos/2007");
  }
  TThumbDataClient store(Store());
  store.OpenFolder("/photos/2007", 100, 100);
  TBitmap out;
  ASSERT_TRUE(store.FindThumb("a.jpg", 10));
  store.LoadThumb(out);
  EXPECT_TRUE(Near(out, a));
  ASSERT_TRUE(store.FindThumb("b.jpg", 20));
  store.LoadThumb(out);
  EXPECT_TRUE(Near(out, b));
  // Name lookups are exact in case, and the age must match exactly.
  EXPECT_FALSE(store.FindThumb("B.JPG", 20));  // another file
  EXPECT_FALSE(store.FindThumb("a.jpg", 11));  // another age
  // After a failed FindThumb, LoadThumb yields an empty bitmap, not the last one found.
  store.LoadThumb(out);
  EXPECT_TRUE(out.Empty());
  EXPECT_FALSE(store.FindThumb("c.jpg", 10));
}

TEST(ThumbStore, ChangedSizeDeletesTheFolderData) {
  TThumbDataClient store(Store());
  store.OpenFolder("/p", 100, 100);
  store.AddThumb("a.jpg", Picture(10, 10, 1), 1);
  store.CloseFolder();
  ASSERT_EQ(store.GetStoreSize().Count, 1);
  // Each round changes only one dimension from the size stored before it and adds again. The last
  // round leaves the thumbnail stored at 100 x 120, which the lookup after the loop needs.
  for (auto size : {std::pair{120, 100}, std::pair{100, 120}}) {  // either side differing
    store.OpenFolder("/p", size.first, size.second);
    EXPECT_FALSE(store.FindThumb("a.jpg", 1));
    EXPECT_EQ(store.GetStoreSize().Count, 0);
    // The Folders row goes along with the data file, leaving no index entry pointing at a deleted
    // file.
    EXPECT_EQ(IndexRows(), 0);
    store.AddThumb("a.jpg", Picture(10, 10, 1), 1);
    store.CloseFolder();
  }
  store.OpenFolder("/p", 100, 120);
  EXPECT_TRUE(store.FindThumb("a.jpg", 1));
}

// A size change followed by a reload of the same folder (the appearance settings) must not keep
// the old size's table open, nor add new thumbnails to it.
TEST(ThumbStore, SameFolderOpenedForAnotherSizeSwitchesTables) {
  TThumbDataClient store(Store());
  store.OpenFolder("/p", 100, 100);
  store.AddThumb("a.jpg", Picture(100, 75, 1), 1);
  store.OpenFolder("/p", 64, 64);
  EXPECT_EQ(store.CurrentWidth(), 64);
  EXPECT_EQ(store.CurrentHeight(), 64);
  EXPECT_FALSE(store.FindThumb("a.jpg", 1));
  // Count 0 shows the 100 x 100 data file was deleted when the size changed, not merely left
  // closed.
  EXPECT_EQ(store.GetStoreSize().Count, 0);  // the old size's file went
  store.AddThumb("a.jpg", Picture(64, 48, 2), 1);
  // Reopening with the same folder and size keeps the open table, so the thumbnail just added is
  // still found before any close.
  store.OpenFolder("/p", 64, 64);  // the same folder and size: nothing happens
  EXPECT_TRUE(store.FindThumb("a.jpg", 1));
  store.CloseFolder();
  store.OpenFolder("/p", 64, 64);
  TBitmap out;
  ASSERT_TRUE(store.FindThumb("a.jpg", 1));
  store.LoadThumb(out);
  EXPECT_EQ(out.Width(), 64);
  // Only one Folders row exists for /p after the switch, the one for 64 x 64.
  EXPECT_EQ(IndexRows(), 1);
}

// The listing asks whether thumbnails exist without reading them: a damaged bitmap still counts
// as present (FindThumb, which reads it, then misses and the thumbnail is made again).
TEST(ThumbStore, PresenceChecksReadNoBitmap) {
  TThumbDataClient store(Store());
  store.OpenFolder("/p", 100, 100);
  EXPECT_FALSE(store.HasThumb("a.jpg", 5));
  EXPECT_TRUE(store.StoredNames().empty());
  store.AddThumb("a.jpg", Picture(10, 10, 1), 5);
  store.AddThumb("Ärger.png", Picture(10, 10, 2), 6);
  EXPECT_TRUE(store.HasThumb("a.jpg", 5));  // pending rows are seen too
  store.CloseFolder();
  // Overwrites the a.jpg row (age 5) with a blob that does not decode. Scalar returns -1 because
  // UPDATE yields no row.
  ASSERT_EQ(Scalar(DataFiles().at(0),
                   "UPDATE Thumbs SET Bitmap = x'505854310a000a00030104000000fefe' WHERE "
                   "FileAge = 5"),
            -1);
  store.OpenFolder("/p", 100, 100);
  // HasThumb still reports the damaged row, because it never decodes the bitmap.
  EXPECT_TRUE(store.HasThumb("a.jpg", 5));
  EXPECT_FALSE(store.HasThumb("a.jpg", 6));
  EXPECT_FALSE(store.HasThumb("b.jpg", 5));
  EXPECT_EQ(store.StoredNames(), (std::unordered_set<std::string>{"a.jpg", "Ärger.png"}));
  // FindThumb decodes the bitmap, so the damaged a.jpg misses while the intact one is found.
  EXPECT_FALSE(store.FindThumb("a.jpg", 5));
  EXPECT_TRUE(store.FindThumb("Ärger.png", 6));
  store.CloseFolder();
  EXPECT_FALSE(store.HasThumb("a.jpg", 5));  // no folder, no thumbnails
  EXPECT_TRUE(store.StoredNames().empty());
}

TEST(ThumbStore, FolderNamesWithQuotesAreFoundAgain) {
  // Quotes, a semicolon with SQL text, non-ASCII letters and a byte that is not UTF-8 must each be
  // stored and looked up as the exact folder name.
  const char* names[] = {"/home/me/Bob's \"best\" pics", "/home/me/O'Neil; DROP TABLE Folders",
                         "/home/me/ÄRGER", "/home/me/raw\xFF"};
  {
    TThumbDataClient store(Store());
    for (const char* n : names) {
      store.OpenFolder(n, 100, 100);
      store.AddThumb("it's.jpg", Picture(4, 4, 1), 7);
    }
  }
  TThumbDataClient store(Store());
  // Each of the four names got its own index row, so none was merged or lost.
  EXPECT_EQ(IndexRows(), 4);
  for (const char* n : names) {
    SCOPED_TRACE(n);
    store.OpenFolder(n, 100, 100);
    EXPECT_TRUE(store.FindThumb("it's.jpg", 7));
  }
}

// Names that differ only in case are two files, and two folders with their own tables; a store
// keyed by the folded names (as they all were) is read the same way.
TEST(ThumbStore, NamesDifferingInCaseKeepTheirOwnThumbnails) {
  const TBitmap lower = Picture(10, 10, 1), upper = Picture(10, 10, 2);
  {
    TThumbDataClient store(Store());
    for (const char* folder : {"/x/photos", "/x/Photos"}) {
      store.OpenFolder(folder, 100, 100);
      // folder[3] is the first letter after "/x/", 'p' or 'P'. It gives each folder its own
      // pairing of pictures to names.
      store.AddThumb("a.jpg", folder[3] == 'p' ? lower : upper, 5);
      store.AddThumb("A.jpg", folder[3] == 'p' ? upper : lower, 5);
    }
    EXPECT_EQ(store.StoredNames(), (std::unordered_set<std::string>{"a.jpg", "A.jpg"}));
  }
  EXPECT_EQ(IndexRows(), 2);
  // Both Folders rows carry the folded key '/x/photos', so the two folders are told apart by more
  // than DirectoryKey.
  EXPECT_EQ(Scalar(Store() / "Pixoler.dat",
                   "SELECT count(*) FROM Folders WHERE DirectoryKey = '/x/photos'"),
            2);
  TThumbDataClient store(Store());
  TBitmap out;
  for (const char* folder : {"/x/photos", "/x/Photos"}) {
    SCOPED_TRACE(folder);
    store.OpenFolder(folder, 100, 100);
    ASSERT_TRUE(store.FindThumb("a.jpg", 5));
    store.LoadThumb(out);
    EXPECT_TRUE(Near(out, folder[3] == 'p' ? lower : upper));
    ASSERT_TRUE(store.FindThumb("A.jpg", 5));
    store.LoadThumb(out);
    EXPECT_TRUE(Near(out, folder[3] == 'p' ? upper : lower));
    EXPECT_FALSE(store.HasThumb("A.JPG", 5));
  }
  // A third spelling of the folder shares the folded key but has no thumbnails of its own.
  store.OpenFolder("/x/PHOTOS", 100, 100);
  EXPECT_FALSE(store.HasThumb("a.jpg", 5));
  // A new thumbnail of one name leaves the other's alone.
  store.OpenFolder("/x/photos", 100, 100);
  // A new age for A.jpg replaces only A.jpg's row, and a.jpg with age 5 is untouched.
  store.AddThumb("A.jpg", lower, 6);
  EXPECT_TRUE(store.HasThumb("a.jpg", 5));
  EXPECT_FALSE(store.HasThumb("A.jpg", 5));
}

// The store's files get the user's normal mode, as other new files do.
TEST(ThumbStore, FilesGetTheUsersNormalMode) {
  // With umask 002, files created with mode 0666 end up 0664. The old mask is restored before
  // checking, so other tests are not affected.
  const mode_t old = ::umask(002);
  {
    TThumbDataClient store(Store());
    store.OpenFolder("/p", 100, 100);
    store.AddThumb("a.jpg", Picture(4, 4, 1), 1);
  }
  ::umask(old);
  struct stat st {};
  ASSERT_EQ(::stat((Store() / "Pixoler.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0664u);
  ASSERT_EQ(DataFiles().size(), 1u);
  ASSERT_EQ(::stat(DataFiles()[0].c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0664u);
}

TEST(ThumbStore, TouchedFileFindsItsNewThumbnail) {
  const TBitmap before = Picture(8, 8, 1), after = Picture(8, 8, 2);
  TThumbDataClient store(Store());
  store.OpenFolder("/p", 100, 100);
  store.AddThumb("a.jpg", before, 100);
  store.AddThumb("b.jpg", before, 100);
  store.CloseFolder();

  store.OpenFolder("/p", 100, 100);
  // 102 is one two-second step after 100, which counts as a changed file.
  EXPECT_FALSE(store.FindThumb("a.jpg", 102));  // touched: only this one is made again
  store.AddThumb("a.jpg", after, 102);
  EXPECT_TRUE(store.FindThumb("b.jpg", 100));
  store.CloseFolder();

  store.OpenFolder("/p", 100, 100);
  TBitmap out;
  ASSERT_TRUE(store.FindThumb("a.jpg", 102));
  store.LoadThumb(out);
  EXPECT_TRUE(Near(out, after));
  EXPECT_FALSE(store.FindThumb("a.jpg", 100));  // the stale row is gone
  store.CloseFolder();
  ASSERT_EQ(DataFiles().size(), 1u);
  // Two rows, not three: the new thumbnail of a.jpg replaced the stale row instead of sitting
  // beside it.
  EXPECT_EQ(Scalar(DataFiles()[0], "SELECT count(*) FROM Thumbs"), 2);
}

TEST(ThumbStore, FolderWithoutImagesLeavesNoTrace) {
  TThumbDataClient store(Store());
  store.OpenFolder("/empty", 100, 100);
  EXPECT_FALSE(store.FindThumb("a.txt", 1));
  // An empty bitmap must not create a data file or a Folders row.
  store.AddThumb("a.jpg", TBitmap(), 1);  // a failed thumbnail stores nothing
  // Opening another folder closes the first one. Neither has a thumbnail, so nothing is left
  // behind.
  store.OpenFolder("/other", 100, 100);
  store.CloseFolder();
  EXPECT_EQ(store.GetStoreSize().Count, 0);
  EXPECT_EQ(IndexRows(), 0);
}

TEST(ThumbStore, FoldersMadeInOneSecondGetTheirOwnFiles) {
  TThumbDataClient store(Store());
  // Four data files are created in a tight loop, well inside one second. Their 14-digit names must
  // still be distinct, and each must hold its own folder.
  for (int i = 0; i < 4; ++i) {
    store.OpenFolder("/f" + std::to_string(i), 100, 100);
    store.AddThumb("a.jpg", Picture(24, 16, i), 1);
  }
  store.CloseFolder();
  const auto files = DataFiles();
  ASSERT_EQ(files.size(), 4u);
  for (const auto& f : files)
    EXPECT_TRUE(std::regex_match(f.filename().string(), std::regex("[0-9]{14}\\.px")));
  for (int i = 0; i < 4; ++i) {
    store.OpenFolder("/f" + std::to_string(i), 100, 100);
    TBitmap out;
    ASSERT_TRUE(store.FindThumb("a.jpg", 1));
    store.LoadThumb(out);
    EXPECT_TRUE(Near(out, Picture(24, 16, i)));
  }
}

TEST(ThumbStore, EmptyStoreReportsProgressAndLeavesNothing) {
  TThumbDataClient store(Store());
  for (int i = 0; i < 3; ++i) {
    store.OpenFolder("/f" + std::to_string(i), 100, 100);
    store.AddThumb("a.jpg", Picture(4, 4, i), 1);
  }
  store.CloseFolder();
  const auto size = store.GetStoreSize();
  EXPECT_EQ(size.Count, 3);
  EXPECT_GT(size.Bytes, 0);
  std::vector<int> progress;
  // EmptyStore is called with a folder open, and CurrentFolder must be empty afterwards.
  store.OpenFolder("/f0", 100, 100);  // an open folder is closed first
  store.EmptyStore([&](int p) { progress.push_back(p); });
  // One report per data file, before each one. The values match i * 100 / 3 for i = 0 to 2, so 100
  // is never reported.
  EXPECT_EQ(progress, (std::vector<int>{0, 33, 66}));
  EXPECT_EQ(store.GetStoreSize().Count, 0);
  EXPECT_EQ(store.GetStoreSize().Bytes, 0);
  EXPECT_EQ(IndexRows(), 0);
  EXPECT_TRUE(store.CurrentFolder().empty());
}

TEST(ThumbStore, OptimizeRemovesWhatIsGone) {
  const fs::path kept = Folder("kept", {"a.jpg", "b.jpg"});
  const fs::path gone = Folder("gone", {"a.jpg"});
  const fs::path oneSide = Folder("oneside", {"a.jpg"});
  const fs::path bothSides = Folder("bothsides", {"a.jpg"});
  TThumbDataClient store(Store());
  const auto add = [&](const fs::path& dir, int w, int h, std::initializer_list<const char*> f) {
    store.OpenFolder(dir.string(), w, h);
    for (const char* name : f) store.AddThumb(name, Picture(4, 4, 1), 1);
    store.CloseFolder();
  };
  add(kept, 100, 100, {"a.jpg", "b.jpg", "deleted.jpg"});
  add(gone, 100, 100, {"a.jpg"});
  // Keeping one dimension of the 100 x 100 passed to OptimizeStore is enough to survive.
  add(oneSide, 100, 80, {"a.jpg"});   // one side differs: survives here
  add(bothSides, 90, 80, {"a.jpg"});  // both differ: removed
  // A .px file with no Folders row, counted by GetStoreSize along with the four folders' files.
  WriteBytes(Store() / "19990101000000.px", "orphan");
  fs::remove_all(gone);
  // 5 = four folders' data files plus the orphan.
  ASSERT_EQ(store.GetStoreSize().Count, 5);

  std::vector<int> progress;
  store.OptimizeStore(100, 100, [&](int p) { progress.push_back(p); });
  // One report per data file: 5 files at steps of 20.
  EXPECT_EQ(progress, (std::vector<int>{0, 20, 40, 60, 80}));
  // Only kept and oneSide remain. gone no longer exists on disk, bothSides differs in both
  // dimensions, and the orphan has no row.
  EXPECT_EQ(store.GetStoreSize().Count, 2);
  EXPECT_EQ(IndexRows(), 2);

  store.OpenFolder(kept.string(), 100, 100);
  EXPECT_TRUE(store.FindThumb("a.jpg", 1));
  EXPECT_TRUE(store.FindThumb("b.jpg", 1));
  // The folder survives, but the row of a file that does not exist in it is dropped.
  EXPECT_FALSE(store.FindThumb("deleted.jpg", 1));
  store.OpenFolder(oneSide.string(), 100, 80);
  EXPECT_TRUE(store.FindThumb("a.jpg", 1));
}

// ---- Damage ----

TEST(ThumbStore, DamagedIndexIsReplacedByAnEmptyOne) {
  {
    TThumbDataClient store(Store());
    // 50 folders make the index file large enough that cutting it in half damages real content.
    for (int i = 0; i < 50; ++i) {
      store.OpenFolder("/f" + std::to_string(i), 100, 100);
      store.AddThumb("a.jpg", Picture(4, 4, i), 1);
    }
  }
  const fs::path index = Store() / "Pixoler.dat";
  const std::string whole = test::readFile(index);
  // The damaged forms are: 4096 bytes of one value, the first half of the real file, the SQLite
  // header followed by zeros, and an empty file.
  const std::string damaged[] = {std::string(4096, '\x5A'), whole.substr(0, whole.size() / 2),
                                 "SQLite format 3" + std::string(200, '\0'), std::string()};
  for (const auto& bytes : damaged) {
    WriteBytes(index, bytes);
    TThumbDataClient store(Store());
    // Opening a damaged index must not fall back to an in-memory index. The store keeps working on
    // disk, as the add and find after reopening show.
    EXPECT_FALSE(store.IndexInMemory());
    store.OpenFolder("/f1", 100, 100);
    EXPECT_FALSE(store.FindThumb("a.jpg", 1));
    store.AddThumb("a.jpg", Picture(4, 4, 1), 1);
    store.CloseFolder();
    store.OpenFolder("/f1", 100, 100);
    EXPECT_TRUE(store.FindThumb("a.jpg", 1));
  }
  // An SQLite file of another program is not ours either.
  fs::remove(index);
  ASSERT_EQ(Scalar(index, "CREATE TABLE Folders(x)"), -1);  // creates it (no rows)
  TThumbDataClient store(Store());
  store.OpenFolder("/f2", 100, 100);
  store.AddThumb("a.jpg", Picture(4, 4, 1), 1);
  store.CloseFolder();
  // The store adds a Folders row that counts as one, alongside the file left in place by the lines
  // above.
  EXPECT_EQ(IndexRows(), 1);
}

TEST(ThumbStore, DamagedDataFileLosesItsRow) {
  const auto build = [] {
    TThumbDataClient store(Store());
    // The store is emptied first, so the single data file of /p is the only one and at(0) is that
    // file.
    store.EmptyStore(nullptr);
    store.OpenFolder("/p", 100, 100);
    // 40 pictures of 40 x 30 make the file big enough that cutting it to a third loses rows.
    for (int i = 0; i < 40; ++i) store.AddThumb(std::to_string(i), Picture(40, 30, i), 1);
    store.CloseFolder();
    return DataFiles().at(0);
  };
  const struct {
    const char* name;
    std::function<void(const fs::path&)> damage;
  } cases[] = {
      {"garbage", [](const fs::path& f) { WriteBytes(f, std::string(70000, '\x33')); }},
      {"truncated", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 3); }},
      {"gone", [](const fs::path& f) { fs::remove(f); }},
      {"empty", [](const fs::path& f) { WriteBytes(f, ""); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = build();
    c.damage(file);
    TThumbDataClient store(Store());
    store.OpenFolder("/p", 100, 100);
    int found = 0;
    for (int i = 0; i < 40; ++i) found += store.FindThumb(std::to_string(i), 1);
    EXPECT_LT(found, 40);
    // The damaged file is not written to again. The new thumbnail needs a working data file of its
    // own.
    store.AddThumb("new.jpg", Picture(4, 4, 1), 1);  // goes to a new data file
    store.CloseFolder();
    store.OpenFolder("/p", 100, 100);
    EXPECT_TRUE(store.FindThumb("new.jpg", 1));
    store.CloseFolder();
    // The new data file replaces the old one in /p's single Folders row rather than adding a
    // second row.
    EXPECT_EQ(IndexRows(), 1);
    // No folder /p exists on disk, so optimizing drops the folder and its data files, giving Count
    // 0.
    store.OptimizeStore(100, 100, nullptr);    // the damaged file goes
    EXPECT_EQ(store.GetStoreSize().Count, 0);  // (and "/p" does not exist)
  }
}

TEST(ThumbStore, DamagedThumbnailIsMadeAgain) {
  TThumbDataClient store(Store());
  store.OpenFolder("/p", 100, 100);
  store.AddThumb("a.jpg", Picture(10, 10, 1), 5);
  store.CloseFolder();
  ASSERT_EQ(
      Scalar(DataFiles().at(0), "UPDATE Thumbs SET Bitmap = x'505854310a000a00030104000000fefe'"),
      -1);
  store.OpenFolder("/p", 100, 100);
  EXPECT_FALSE(store.FindThumb("a.jpg", 5));
  // Adding again over the damaged row must make the thumbnail findable within the same open
  // folder.
  store.AddThumb("a.jpg", Picture(10, 10, 1), 5);
  EXPECT_TRUE(store.FindThumb("a.jpg", 5));
}

// ---- Durability ----

// Adds count thumbnails in a child process that then dies without closing anything.
void AddAndDie(int count, bool commit) {
  // The store is opened only in the child, so the parent's store state is not involved.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Allocated with new and never deleted, and _exit skips destructors and exit handlers. Only
    // what the client already wrote survives.
    auto* store = new TThumbDataClient(Store());
    store->OpenFolder("/p", 100, 100);
    for (int i = 0; i < count; ++i) store->AddThumb(std::to_string(i), Picture(20, 20, i), 1);
    if (commit) store->Commit();
    ::_exit(0);
  }
  int status = 0;
  // Both checks must pass before the caller counts rows, because the child's work may not have
  // finished otherwise.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
}

int Found(int count) {
  TThumbDataClient store(Store());
  store.OpenFolder("/p", 100, 100);
  int found = 0;
  // Counts names "0" to "count - 1" at age 1, the names and age AddAndDie used.
  for (int i = 0; i < count; ++i) found += store.FindThumb(std::to_string(i), 1);
  return found;
}

TEST(ThumbStore, CommittedThumbnailsSurviveAKilledProcess) {
  // Five rows past one commit batch. Without Commit, only the full batch of kCommitRows must be on
  // disk after the kill.
  const int n = TThumbDataClient::kCommitRows + 5;
  AddAndDie(n, false);
  EXPECT_EQ(Found(n), TThumbDataClient::kCommitRows);  // the last few were not committed yet
  // Empties the store through a temporary client, so the second run starts from nothing.
  TThumbDataClient(Store()).EmptyStore(nullptr);
  AddAndDie(n, true);
  EXPECT_EQ(Found(n), n);
}

TEST(ThumbStore, SecondStoreSeesCommittedRowsWhileTheFirstIsOpen) {
  TThumbDataClient first(Store());
  first.OpenFolder("/p", 100, 100);
  first.AddThumb("a.jpg", Picture(4, 4, 1), 1);
  // Commit, not destruction, makes the row visible. The first client stays open while the second
  // reads.
  first.Commit();
  TThumbDataClient second(Store());
  second.OpenFolder("/p", 100, 100);
  EXPECT_TRUE(second.FindThumb("a.jpg", 1));
}

}  // namespace
}  // namespace pixolet
