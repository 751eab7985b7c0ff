/*
 * Tests how Pixolet's desktop associations are exported. The covered parts are quoting for Exec
 * lines and shell words, tables from extensions to MIME types, rewrites of mimeapps.list text, and
 * the files written under the test home. MemoryDefaults supplies the remember, recall and forget
 * hooks from a map, so the mimeapps.list edits can be checked without the real store. The
 * DesktopExport fixture looks up the validator first and then points PATH at an empty folder for
 * the test's length. The last test runs programs through process::RunAndWait and StartDetached
 * with the untouched PATH, since it uses plain TEST.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/desktop/DesktopExport.h"
#include "platform/desktop/ProcessRunner.h"
#include "platform/paths/Paths.h"
#include "support/TestHome.h"

namespace pixolet::desktop {
namespace {

namespace fs = std::filesystem;

// Remembered defaults kept in a map, so that the mimeapps.list rules are seen on their own.
struct MemoryDefaults {
  // Maps a MIME type to the default text that was remembered when Pixolet took it over; an empty
  // string records that there was no previous default.
  std::map<std::string, std::string> stored;
  // The three hooks are recall, remember and forget, in that order. Recall checks count before
  // operator[] so that asking about an unknown type returns "" without adding a key. The lambdas
  // capture this, so the MemoryDefaults must outlive every use of the hooks.
  TRememberedDefaults hooks() {
    return {[this](const std::string& m) { return stored.count(m) ? stored[m] : ""; },
            [this](const std::string& m, const std::string& v) { stored[m] = v; },
            [this](const std::string& m) { stored.erase(m); }};
  }
};

// exportAssociations starts the desktop's database refresher detached; keep it out of the
// temporary homes, which go away when the test ends.
class DesktopExport : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* p = std::getenv("PATH");
    savedPath_ = p ? p : "";
    // The validator is looked up while the real PATH is still in place, because PATH is pointed at
    // an empty folder on the next line and nothing could be found there afterwards.
    validator_ = process::FindProgram("desktop-file-validate");
    ::setenv("PATH", (test::home() / "no-programs").c_str(), 1);
  }
  // A PATH that was unset before the test comes back as an empty string, because savedPath_ holds
  // "" in that case.
  void TearDown() override { ::setenv("PATH", savedPath_.c_str(), 1); }

  std::optional<fs::path> validator_;

 private:
  std::string savedPath_;
};

// Example: "/opt/a$b" needs quotes, and inside them $ becomes \$. The desktop string escaping then
// doubles the backslash to give \\$. "/opt/100%" needs no quotes, so its only change is % doubled
// to %%.
TEST(DesktopExportText, ExecArgumentQuoting) {
  const struct {
    const char* arg;
    const char* written;
  } cases[] = {
      {"/usr/bin/pixolet", "/usr/bin/pixolet"},
      {"/opt/My Apps/pixolet", "\"/opt/My Apps/pixolet\""},
      {"/opt/a$b", "\"/opt/a\\\\$b\""},  // \$ inside quotes, then \ escaped as \\.
      {"/opt/say \"hi\"", "\"/opt/say \\\\\"hi\\\\\"\""},
      {"/opt/back\\slash", "\"/opt/back\\\\\\\\slash\""},
      {"/opt/100%", "/opt/100%%"},
      {"/opt/it's", "\"/opt/it's\""},
  };
  for (const auto& c : cases) EXPECT_EQ(DesktopExecArg(c.arg), c.written) << c.arg;
}

TEST(DesktopExportText, ShellQuoting) {
  EXPECT_EQ(ShellQuote("/usr/bin/pixolet"), "'/usr/bin/pixolet'");
  // The argument is wrapped in single quotes, and each embedded quote becomes '\'' (close, escaped
  // quote, reopen), so $HOME stays literal.
  EXPECT_EQ(ShellQuote("it's $HOME"), "'it'\\''s $HOME'");
}

// The lookup ignores case (".JPE"), can give several types (".ogg"), and gives an empty list for
// unknown or empty extensions.
TEST(DesktopExportText, MimeTypesOfExtensions) {
  const struct {
    const char* ext;
    std::vector<std::string_view> mimes;
  } cases[] = {
      {".jpg", {"image/jpeg"}},
      {".JPE", {"image/jpeg"}},
      {".ico", {"image/vnd.microsoft.icon"}},
      {".wmf", {"image/wmf"}},
      {".avi", {"video/x-msvideo"}},
      {".mid", {"audio/midi"}},
      {".wav", {"audio/x-wav"}},
      {".icl", {"application/x-ms-dos-executable"}},
      {".ogg", {"audio/ogg", "audio/x-vorbis+ogg"}},
      {".psp", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(MimeTypesOf(c.ext), c.mimes) << c.ext;
  // Associating icon libraries must not make Pixolet the default for every executable.
  for (const char* ext : {".icl", ".exe", ".dll"}) EXPECT_TRUE(DefaultMimeTypesOf(ext).empty());
  EXPECT_EQ(DefaultMimeTypesOf(".jpg"), std::vector<std::string_view>{"image/jpeg"});
}

// Each case gives the file text, the set of MIME types Pixolet should own, and the remembered
// defaults before the edit, then the expected text and remembered values. A line counts as
// Pixolet's only when pixolet.desktop is its first entry. Giving a type back restores the
// remembered value, or removes the line when nothing was remembered.
TEST(DesktopExportText, MimeAppsEdits) {
  const struct {
    const char* name;
    std::string before;
    std::set<std::string> own;
    std::map<std::string, std::string> rememberedBefore;
    std::string after;
    std::map<std::string, std::string> rememberedAfter;
  } cases[] = {
      {"new group after a blank line",
       "[Added Associations]\nimage/png=a.desktop;\n",
       {"image/png"},
       {},
       "[Added Associations]\nimage/png=a.desktop;\n\n[Default Applications]\n"
       "image/png=pixolet.desktop;\n",
       {{"image/png", ""}}},
      {"replaced in place, CRLF and spacing kept",
       "[Default Applications]\r\nImage/PNG = a.desktop;b.desktop;\r\nx/y=c.desktop;\r\n",
       {"image/png"},
       {},
       "[Default Applications]\r\nImage/PNG = pixolet.desktop;\r\nx/y=c.desktop;\r\n",
       {{"image/png", "a.desktop;b.desktop;"}}},
      {"added before the blank line that ends the group",
       "[Default Applications]\nx/y=c.desktop;\n\n[Other]\nk=v\n",
       {"image/gif"},
       {},
       "[Default Applications]\nx/y=c.desktop;\nimage/gif=pixolet.desktop;\n\n[Other]\nk=v\n",
       {{"image/gif", ""}}},
      {"already ours: previous owner kept",
       "[Default Applications]\nimage/gif=pixolet.desktop;\n",
       {"image/gif"},
       {{"image/gif", "old.desktop;"}},
       "[Default Applications]\nimage/gif=pixolet.desktop;\n",
       {{"image/gif", "old.desktop;"}}},
      {"given back, only in its own group",
       "# keep\n[Default Applications]\nimage/gif=pixolet.desktop;\n# note\n"
       "[Added Associations]\nimage/gif=pixolet.desktop;\n",
       {},
       {{"image/gif", "old.desktop;"}},
       "# keep\n[Default Applications]\nimage/gif=old.desktop;\n# note\n"
       "[Added Associations]\nimage/gif=pixolet.desktop;\n",
       {}},
      {"nothing remembered: line removed, group kept when not at the end",
       "[Default Applications]\nimage/gif=pixolet.desktop;\n\n[Other]\nk=v\n",
       {},
       {},
       "[Default Applications]\n\n[Other]\nk=v\n",
       {}},
      {"not ours by its first entry",
       "[Default Applications]\nimage/gif=a.desktop;pixolet.desktop;\n",
       {},
       {},
       "[Default Applications]\nimage/gif=a.desktop;pixolet.desktop;\n",
       {}},
      {"empty file",
       "",
       {"image/gif"},
       {},
       "[Default Applications]\nimage/gif=pixolet.desktop;\n",
       {{"image/gif", ""}}},
  };
  for (const auto& c : cases) {
    // The map is copied into the hooks' store, so each case starts from its own remembered
    // defaults.
    MemoryDefaults defaults{c.rememberedBefore};
    EXPECT_EQ(UpdateMimeApps(c.before, c.own, defaults.hooks()), c.after) << c.name;
    // Forgetting is the caller's step once the file is written; only remembering shows here.
    for (const auto& [mime, text] : c.rememberedAfter)
      EXPECT_EQ(defaults.stored[mime], text) << c.name << " " << mime;
  }
}

// The remember hook throws, and the test expects mimeapps.list to stay byte for byte unchanged
// while pixolet.desktop is still written. The existing default is only replaced once it could be
// remembered.
TEST_F(DesktopExport, DefaultThatCannotBeRememberedIsNotReplaced) {
  const std::string text = "[Default Applications]\nimage/png=a.desktop;\n";
  const auto file = test::writeFile("config/mimeapps.list", text);
  TRememberedDefaults failing{
      [](const std::string&) { return std::string(); },
      [](const std::string&, const std::string&) { throw std::runtime_error("hive not writable"); },
      [](const std::string&) {}};
  TDesktopAssociations state;
  state.executable = "/usr/bin/pixolet";
  state.registered = true;
  state.openableExtensions = {".png"};
  state.ownExtensions = {".png"};
  ExportAssociations(state, failing);
  EXPECT_EQ(test::readFile(file), text);
  EXPECT_TRUE(fs::exists(paths::XdgDataHome() / "applications" / "pixolet.desktop"));
}

TEST_F(DesktopExport, WrittenEntriesAreValid) {
  if (!validator_) GTEST_SKIP() << "desktop-file-validate is not installed";
  // The space and the $ in the folder and file names force quoting and escaping in the Exec line
  // that the validator then checks.
  const fs::path exe = test::home() / "my apps" / "pixo$let";
  TDesktopAssociations state;
  state.executable = exe;
  state.registered = true;
  state.browseWith = true;
  // The list mixes image, audio, video, text and executable extensions, so every MimeType list
  // written for them must still pass the validator.
  state.openableExtensions = {".jpg", ".png", ".mid", ".avi", ".txt", ".exe"};
  MemoryDefaults defaults;
  ExportAssociations(state, defaults.hooks());
  const fs::path apps = paths::XdgDataHome() / "applications";
  // Dolphin's service menus are a KDE format the validator does not know.
  for (const fs::path& f : {apps / "pixolet.desktop", apps / "pixolet-browse.desktop"})
    EXPECT_EQ(process::RunAndWait(validator_->string(), {f.string()}), 0) << test::readFile(f);
}

// The Nautilus script is run the way Nautilus runs it and must hand Pixolet the path unchanged.
TEST_F(DesktopExport, NautilusScriptPassesThePath) {
  const fs::path record = test::home() / "args";
  // The fake program writes its first argument to the record without a newline, so the record
  // equals exactly what arrived. Its name has a space, an apostrophe and a $ to test quoting
  // inside the generated script.
  const fs::path fakeExe = test::writeFile(
      "bin dir/it's $pixolet", "#!/bin/sh\nprintf '%s' \"$1\" > '" + record.string() + "'\n");
  // Owner execute permission lets the script run the fake program.
  fs::permissions(fakeExe, fs::perms::owner_all);
  InstallFileManagerActions(fakeExe);
  const std::string picked = (test::home() / "my pics" / "a \"b\" $c.png").string();
  // The generated Nautilus script is run directly with the picked file as its one argument; the
  // file name holds a space, quotes and a $.
  ASSERT_EQ(process::RunAndWait(NautilusScriptFile().string(), {picked}), 0);
  EXPECT_EQ(test::readFile(record), picked);

  // Removal is expected to delete all three file-manager action files, as the next three checks
  // show.
  RemoveFileManagerActions();
  EXPECT_FALSE(fs::exists(NautilusScriptFile()));
  EXPECT_FALSE(fs::exists(DolphinServiceMenuFile()));
  EXPECT_FALSE(fs::exists(NemoActionFile()));
}

TEST(ProcessRunner, StartsProgramsByArgumentVector) {
  // RunAndWait yields the exit status; these programs are found on the untouched PATH.
  EXPECT_EQ(process::RunAndWait("true", {}), 0);
  EXPECT_EQ(process::RunAndWait("false", {}), 1);
  // An argument with shell syntax reaches the program as one literal word.
  const fs::path odd = test::home() / "a b;$(x)";
  // test -e reports 1 while the oddly named file is missing and 0 once it exists. That shows the
  // name reached the program as one unexpanded word, not split or substituted by a shell.
  EXPECT_EQ(process::RunAndWait("test", {"-e", odd.string()}), 1);
  test::writeFile("a b;$(x)", "");
  EXPECT_EQ(process::RunAndWait("test", {"-e", odd.string()}), 0);

  // A program that cannot be started gives nullopt rather than an exit status.
  EXPECT_EQ(process::RunAndWait("pixolet-no-such-program", {}), std::nullopt);
  EXPECT_FALSE(process::StartDetached("pixolet-no-such-program", {}));
  // A folder cannot be started, so StartDetached reports false, just as for a missing program.
  EXPECT_FALSE(process::StartDetached(test::home().string(), {}));  // a folder
  EXPECT_TRUE(process::StartDetached("true", {}));
}

}  // namespace
}  // namespace pixolet::desktop
