/*
 * Checks RegistryHive, a registry tree kept in one text file under a root name. Two hive objects
 * on one file act as two processes: a write reaches the file before it returns, and a read sees
 * the other object's writes. A Batch holds writes until Commit. An unreadable file is set aside
 * with a warning and the hive starts empty. A write that cannot reach the file throws
 * ERegistryWrite, and two forked processes writing at once lose nothing.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/registry/Registry.h"
#include "support/TestHome.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;

TEST(RegistryHive, WritesReachTheFileAtOnce) {
  const fs::path file = test::home() / "hive.reg";
  RegistryHive a(file, "HKEY_CURRENT_USER");
  a.WriteValue("Software\\X", "Name", RegValue::Sz("one"));

  RegistryHive b(file, "HKEY_CURRENT_USER");  // another process's view of the same file
  // Key and value names match without regard to case.
  EXPECT_EQ(b.ReadValue("software\\x", "NAME")->text, "one");
  b.WriteValue("Software\\X", "Other", RegValue::FromDword(7));
  EXPECT_EQ(a.ReadValue("Software\\X", "Other")->dword, 7u);  // a sees b's change

  EXPECT_TRUE(a.KeyExists("Software"));
  // DeleteTree returns true when it removed the key and false when the key is already gone.
  EXPECT_TRUE(a.DeleteTree("Software\\X"));
  EXPECT_FALSE(b.KeyExists("Software\\X"));
  EXPECT_FALSE(b.DeleteTree("Software\\X"));
}

TEST(RegistryHive, BatchWritesOnceAndKeepsOtherProcessesChanges) {
  const fs::path file = test::home() / "hive.reg";
  RegistryHive a(file, "HKEY_CURRENT_USER");
  RegistryHive b(file, "HKEY_CURRENT_USER");
  a.WriteValue("K", "fromA", RegValue::Sz("1"));
  b.WriteValue("K", "fromB", RegValue::Sz("2"));
  {
    // Inside this scope, a's writes stay out of the file until Commit.
    RegistryHive::Batch batch(a);
    a.WriteValue("K", "x", RegValue::Sz("3"));
    a.WriteValue("K", "y", RegValue::Sz("4"));
    // Nothing reaches the file before the commit (another process would wait on the lock).
    EXPECT_EQ(test::readFile(file).find("\"x\""), std::string::npos);
    batch.Commit();
  }
  // fromB was written by b after a's last write, and it survives the commit, so the commit merges
  // with the file's current content instead of overwriting it.
  for (const char* name : {"fromA", "fromB", "x", "y"}) EXPECT_TRUE(b.ReadValue("K", name)) << name;
}

TEST(RegistryHive, BrokenFileIsKeptAsideAndTheHiveStartsEmpty) {
  const fs::path file = test::writeFile("hive.reg", "this is not a registry file\n");
  // The warning goes to stderr and is captured so its wording can be checked.
  testing::internal::CaptureStderr();
  RegistryHive hive(file, "HKEY_CURRENT_USER");
  EXPECT_FALSE(hive.KeyExists("Software"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot be read"), std::string::npos);

  // Exactly one file named with the prefix "hive.reg.broken-" must hold the old text unchanged.
  int aside = 0;
  for (const auto& e : fs::directory_iterator(test::home()))
    if (e.path().filename().string().rfind("hive.reg.broken-", 0) == 0) {
      ++aside;
      EXPECT_EQ(test::readFile(e.path()), "this is not a registry file\n");
    }
  EXPECT_EQ(aside, 1);
  hive.WriteValue("Software", "v", RegValue::Sz("new"));
  // A fresh hive on the same file reads the new value, so the file was rewritten in a valid form.
  EXPECT_EQ(RegistryHive(file, "HKEY_CURRENT_USER").ReadValue("Software", "v")->text, "new");
}

TEST(RegistryHive, WriteThatCannotReachTheFileThrowsAndChangesNothing) {
  // A file where the folder should be: no lock, no temporary file can be made there.
  const fs::path blocker = test::writeFile("blocker", "x");
  // The parent of the hive path is a regular file, so nothing can be created beside hive.reg.
  RegistryHive hive(blocker / "hive.reg", "HKEY_CURRENT_USER");
  EXPECT_THROW(hive.WriteValue("K", "v", RegValue::Sz("x")), ERegistryWrite);
  // The failed write leaves no value in memory either.
  EXPECT_FALSE(hive.ReadValue("K", "v"));
  // Opening a batch already needs the file, so it throws as well.
  EXPECT_THROW(RegistryHive::Batch batch(hive), ERegistryWrite);
}

// Two processes writing at the same time lose nothing and never corrupt the file.
TEST(RegistryHive, ConcurrentWritersFromTwoProcesses) {
  const fs::path file = test::home() / "hive.reg";
  constexpr int kWrites = 40;
  // After fork, both processes run the same loop with distinct value names, 40 each. The child
  // leaves through _exit, so it skips the test framework's teardown and static destructors.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  RegistryHive hive(file, "HKEY_CURRENT_USER");
  const char* who = child == 0 ? "child" : "parent";
  for (int i = 0; i < kWrites; ++i)
    hive.WriteValue("K", std::string(who) + std::to_string(i), RegValue::FromDword(i));
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  RegistryHive reader(file, "HKEY_CURRENT_USER");
  // 80 names means that no write from either process was lost.
  EXPECT_EQ(reader.ValueNames("K").size(), 2u * kWrites);
}

// The read succeeds and names a product containing "NT", and no hive file for that root appears
// under the test home.
TEST(Registry, LocalMachineAnswersTheProductName) {
  auto v = RegistryRoot(HKey::LocalMachine)
               .ReadValue("Software\\Microsoft\\Windows NT\\CurrentVersion", "ProductName");
  ASSERT_TRUE(v);
  EXPECT_NE(v->text.find("NT"), std::string::npos);
  EXPECT_FALSE(fs::exists(test::home() / "pixolet" / "HKEY_LOCAL_MACHINE.reg"));
}

}  // namespace
}  // namespace pixolet
