// pixolet-cli thumbs and thumb as a user runs them, and what every command prints when a file
// fails: the reader's own message, the DICOM messages, and the program's message when memory
// runs out.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/ByteWriters.h"
#include "support/RunProgram.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

#if defined(__SANITIZE_ADDRESS__)
#define PIXOLET_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PIXOLET_ADDRESS_SANITIZER 1
#endif
#endif

namespace pixolet {
namespace {

namespace fs = std::filesystem;
using test::PutU16BE;
using test::PutU16LE;
using test::PutU32BE;
using test::PutU32LE;

const fs::path kCorpus = test::CorpusDir();

// The decode workers of thumbs draw metafiles; the GUI application their text needs is made on
// the main thread, so the program ends cleanly (it crashed at exit when a worker had made it).
TEST(CliThumbs, FolderWithMetafilesEndsCleanly) {
  const fs::path folder = test::home() / "metafiles";
  fs::create_directories(folder);
  for (const char* name : {"a.wmf", "b.wmf", "c.wmf"})
    fs::copy_file(kCorpus / "wmf/im_clock.wmf", folder / name);
  test::writeFile("metafiles/empty.wmf", "");
  test::writeFile("metafiles/empty.emf", "");
  const auto run = test::run("pixolet-cli", {"thumbs", folder.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, run.out.find("seconds")),
            "files\t5\nmade\t3\nreused\t0\nfailed\t2\n");
  EXPECT_EQ(run.err, "");
}

std::string Part10Dicom(const std::string& body) {
  std::string file(128, '\0');
  file += "DICM";
  file += std::string("\x02\x00\x10\x00UI\x14\x00", 8) + std::string("1.2.840.10008.1.2.1\0", 20);
  return file + body;
}

// An explicit little-endian element (OB with the long length form).
std::string Element(uint16_t group, uint16_t number, const std::string& vr,
                    const std::string& value) {
  std::string e;
  PutU16LE(e, group);
  PutU16LE(e, number);
  e += vr;
  if (vr == "OB") {
    PutU16LE(e, 0);
    PutU32LE(e, static_cast<uint32_t>(value.size()));
  } else {
    PutU16LE(e, static_cast<uint32_t>(value.size()));
  }
  return e + value;
}

std::string U16(uint16_t v) {
  std::string s;
  PutU16LE(s, v);
  return s;
}

// Sequences of undefined length, each opening an item of undefined length, never closed.
std::string NestedSequences(int levels) {
  std::string s;
  for (int i = 0; i < levels; ++i) {
    s += std::string("\x40\x00\x60\x02SQ\x00\x00", 8);
    PutU32LE(s, 0xFFFFFFFF);
    s += std::string("\xFE\xFF\x00\xE0", 4);
    PutU32LE(s, 0xFFFFFFFF);
  }
  return s;
}

// Every failure names the reader's own reason, in decode and in thumb alike.
TEST(CliMessages, FailuresPrintTheReadersMessage) {
  const std::string zeroRows =
      Part10Dicom(Element(0x0028, 0x0010, "US", U16(0)) + Element(0x0028, 0x0011, "US", U16(2)) +
                  Element(0x0028, 0x0100, "US", U16(8)) + Element(0x0028, 0x0101, "US", U16(8)) +
                  Element(0x7FE0, 0x0010, "OB", std::string(4, '\x01')));
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> commands;
    std::string messages;  // each line follows "pixolet-cli: <file>: "
  } const cases[] = {
      {"broken.png", "\x89PNG\r\n\x1a\nnot a PNG", {"decode", "thumb"}, "Invalid PNG Image"},
      {"broken.emf", std::string(100, '\xFF'), {"decode", "thumb"}, "Invalid EMF Image"},
      {"zero.dcom", zeroRows, {"decode"}, "This file gives its image no rows or no columns."},
      {"nested.dcom",
       Part10Dicom(NestedSequences(3000)),
       {"decode"},
       "DICOM sequences are nested too deeply.\nUnable to load DICOM header segment."},
  };
  for (const Case& c : cases) {
    const fs::path file = test::writeFile(fs::path("broken") / c.name, c.bytes);
    std::string expected;
    for (size_t at = 0; at < c.messages.size();) {
      const size_t end = c.messages.find('\n', at);
      const size_t stop = end == std::string::npos ? c.messages.size() : end;
      expected += "pixolet-cli: " + file.string() + ": " + c.messages.substr(at, stop - at) + '\n';
      at = stop + 1;
    }
    for (const std::string& command : c.commands) {
      SCOPED_TRACE(std::string(c.name) + " " + command);
      const fs::path out = file.parent_path() / "out.ppm";
      const auto run = test::run("pixolet-cli", {command, file.string(), out.string()});
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_EQ(run.err, expected);
      EXPECT_FALSE(fs::exists(out));
    }
  }
}

// A run-length Targa of 16384 x 16384 (768 MB decoded) from 8 MB of packets: valid, but more
// than the address space the program is given here.
std::string LargeTarga() {
  std::string s(18, '\0');
  s[2] = 10;  // run-length true colour
  s[12] = s[14] = 0;
  s[13] = s[15] = 0x40;  // 16384 wide and high
  s[16] = 24;
  s[17] = 0x20;
  const std::string packet("\xFF\x10\x20\x30", 4);  // 128 pixels of one colour
  s.reserve(s.size() + (size_t{1} << 21) * packet.size());
  for (size_t i = 0; i < size_t{1} << 21; ++i) s += packet;
  return s;
}

// Runs pixolet-cli with its address space limited to the given bytes; returns the exit code
// (-1 for a signal) and what it wrote to stderr.
std::pair<int, std::string> RunWithAddressSpace(const std::vector<std::string>& args,
                                                rlim_t bytes) {
  const fs::path errFile = test::home() / "limited.err";
  const std::string program = test::binPath("pixolet-cli");
  const pid_t pid = ::fork();
  if (pid == 0) {
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_AS, &limit);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(err, 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, test::readFile(errFile)};
}

TEST(CliMessages, AllocationFailurePrintsTheOutOfResourcesMessage) {
#ifdef PIXOLET_ADDRESS_SANITIZER
  GTEST_SKIP() << "AddressSanitizer needs terabytes of address space for its shadow memory";
#endif
  const fs::path file = test::writeFile("large.tga", LargeTarga());
  const std::string expected = "pixolet-cli: " + file.string() + ": Out of system resources\n";
  for (const char* command : {"decode", "thumb"}) {
    SCOPED_TRACE(command);
    const fs::path out = test::home() / "out.ppm";
    const auto [code, err] =
        RunWithAddressSpace({command, file.string(), out.string()}, rlim_t{512} << 20);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(err, expected);
  }
}

// Photoshop, 16384 x 12288 gray (192 MB decoded) in PackBits runs of 128 bytes (3 MB).
std::string LargePsd() {
  std::string s = "8BPS";
  PutU16BE(s, 1);
  s += std::string(6, '\0');
  PutU16BE(s, 1);
  PutU32BE(s, 12288);
  PutU32BE(s, 16384);
  PutU16BE(s, 8);
  PutU16BE(s, 1);
  for (int i = 0; i < 3; ++i) PutU32BE(s, 0);
  PutU16BE(s, 1);
  for (int row = 0; row < 12288; ++row) PutU16BE(s, 256);
  const std::string run("\x81\x40", 2);  // 128 bytes of 0x40
  std::string row;
  for (int i = 0; i < 128; ++i) row += run;
  for (int i = 0; i < 12288; ++i) s += row;
  return s;
}

// decode hands the reader's picture over instead of copying it: a picture that fits in memory
// once decodes within an address space that two copies would not fit in.
TEST(CliDecode, HoldsThePictureOnce) {
#ifdef PIXOLET_ADDRESS_SANITIZER
  GTEST_SKIP() << "AddressSanitizer needs terabytes of address space for its shadow memory";
#endif
  const fs::path file = test::writeFile("large.psd", LargePsd());
  const fs::path out = test::home() / "out.ppm";  // the picture itself is not kept
  fs::create_symlink("/dev/null", out);
  const auto [code, err] =
      RunWithAddressSpace({"decode", file.string(), out.string()}, rlim_t{384} << 20);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(err, "");
}

}  // namespace
}  // namespace pixolet
