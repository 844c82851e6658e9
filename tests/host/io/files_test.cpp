#include "host/io/files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include "host/io/data_dir.h"

using namespace host::io;
namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testing::TempDir() + "/inkway_files_" + std::to_string(::getpid()) + "_" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  std::string dir;
};

}  // namespace

TEST_F(FilesTest, WriteReplacesTheWholeFileAndLeavesNoTemporaries) {
  const std::string path = dir + "/playerData.json";
  ASSERT_TRUE(writeFile(path, std::string(5000, 'a')));
  ASSERT_TRUE(writeFile(path, std::string("short\0bytes", 11)));
  EXPECT_EQ(readFile(path), std::string("short\0bytes", 11));
  EXPECT_EQ(fileSize(path), 11u);
  EXPECT_EQ(names(), std::vector<std::string>{"playerData.json"});
}

TEST_F(FilesTest, WriteRemovesTemporariesThatACrashLeftBehind) {
  const std::string path = dir + "/prefs.json";
  // What a killed writer leaves (no process has that number), and what a running one has in hand (pid 1 is always
  // there): only the first is removed.
  ASSERT_TRUE(writeFile(dir + "/prefs.json.tmp-99999999-3", "half"));
  ASSERT_TRUE(writeFile(dir + "/prefs.json.tmp-1-0", "in flight"));
  ASSERT_TRUE(writeFile(dir + "/other.json", "kept"));
  ASSERT_TRUE(writeFile(path, "{}"));
  EXPECT_EQ(names(), (std::vector<std::string>{"other.json", "prefs.json", "prefs.json.tmp-1-0"}));
}

TEST_F(FilesTest, WritersOfOneFileAtOnceAllSucceed) {
  // Two games started on one data directory both write its files; one writer's clean-up must not take the other's
  // temporary file away before its rename.
  const std::string path = dir + "/.inkway-write-check";
  std::atomic<int> failed{0};
  std::string firstError;
  std::mutex m;
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t)
    writers.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        std::string error;
        if (!writeFile(path, "", &error) && failed++ == 0) {
          std::lock_guard<std::mutex> lock(m);
          firstError = error;
        }
      }
    });
  for (std::thread& w : writers) w.join();
  EXPECT_EQ(failed.load(), 0) << firstError;
  EXPECT_EQ(names(), std::vector<std::string>{".inkway-write-check"});
}

TEST_F(FilesTest, FailedWriteSaysWhyAndKeepsNothing) {
  std::string error;
  EXPECT_FALSE(writeFile(dir + "/no/such/folder/file", "x", &error));
  EXPECT_NE(error.find("no/such/folder"), std::string::npos) << error;
  EXPECT_FALSE(readFile(dir + "/missing", &error).has_value());
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

TEST_F(FilesTest, ReadingAFolderOrAStreamSaysWhatItGot) {
  std::string error;
  EXPECT_FALSE(readFile(dir, &error).has_value());  // a folder where a file should be is a failed read, not a throw
  EXPECT_NE(error.find("it is a folder"), std::string::npos) << error;
  // A file whose size says 0 but that has bytes (as /proc files do) is read to its end.
  EXPECT_NE(readFile("/proc/self/status").value_or("").find("Name:"), std::string::npos);
}

TEST_F(FilesTest, OnlyARegularFileWithinItsLimitIsRead) {
  // Hostile paths: a device that never ends, a pipe nobody writes (an open would wait for a writer), a link to a
  // device, and a file past the reader's limit. Each is refused at once with a line that says what it is.
  ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir + "/zero-link");
  ASSERT_TRUE(writeFile(dir + "/big", std::string(2000, 'x')));
  ASSERT_TRUE(writeFile(dir + "/fits", std::string(1000, 'x')));
  fs::create_symlink(dir + "/fits", dir + "/link-to-file");
  struct Case {
    std::string path;
    const char* says;  // nullptr: read whole
  } cases[] = {{"/dev/zero", "a device"},
               {dir + "/fifo", "a pipe"},
               {dir + "/zero-link", "a device"},
               {dir + "/big", "larger than 1000 bytes"},
               {dir + "/fits", nullptr},
               {dir + "/link-to-file", nullptr}};
  for (const Case& c : cases) {
    std::string error;
    const std::optional<std::string> bytes = readFile(c.path, &error, 1000);
    const std::string checked = checkReadableFile(c.path, 1000);
    if (!c.says) {
      EXPECT_EQ(bytes.value_or("").size(), 1000u) << c.path << ": " << error;
      EXPECT_EQ(checked, "") << c.path;
      continue;
    }
    EXPECT_FALSE(bytes) << c.path;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.path << ": " << error;
    EXPECT_NE(checked.find(c.says), std::string::npos) << c.path << ": " << checked;
  }
}

TEST_F(FilesTest, FoldersExistenceAndDeletion) {
  const std::string nested = dir + "/Fire/Android/1.0.3/ui";
  ASSERT_TRUE(createFolders(nested));
  EXPECT_TRUE(createFolders(nested));  // already there
  EXPECT_TRUE(folderExists(nested));
  EXPECT_FALSE(fileExists(nested));
  ASSERT_TRUE(writeFile(nested + "/pagegame.ab", "pack"));
  EXPECT_TRUE(fileExists(nested + "/pagegame.ab"));
  EXPECT_TRUE(deleteFile(nested + "/pagegame.ab"));
  EXPECT_TRUE(deleteFile(nested + "/pagegame.ab"));  // deleting what is gone succeeds
  EXPECT_FALSE(fileExists(nested + "/pagegame.ab"));
  EXPECT_FALSE(fileSize(nested + "/pagegame.ab").has_value());
}

TEST(DataDir, DefaultFollowsXdgDataHomeAndIsCreatedOnFirstUse) {
  const std::string root =
      (fs::path(testing::TempDir()) / ("inkway_xdg_" + std::to_string(::getpid()))).lexically_normal().string();
  fs::remove_all(root);
  const char* oldHome = std::getenv("HOME");
  const std::string home = oldHome ? oldHome : "";
  ::setenv("XDG_DATA_HOME", root.c_str(), 1);
  setDataDir("");
  EXPECT_EQ(defaultDataDir(), root + "/inkway");
  EXPECT_EQ(dataDir(), root + "/inkway");
  EXPECT_TRUE(folderExists(root + "/inkway"));

  ::setenv("XDG_DATA_HOME", "relative/path", 1);  // not absolute: ignored
  ::setenv("HOME", "/home/player", 1);
  EXPECT_EQ(defaultDataDir(), "/home/player/.local/share/inkway");

  setDataDir(root + "/chosen/");  // --data-dir wins; the trailing slash goes
  EXPECT_EQ(dataDir(), root + "/chosen");
  EXPECT_TRUE(folderExists(root + "/chosen"));
  fs::remove_all(root);
  ::unsetenv("XDG_DATA_HOME");
  ::setenv("HOME", home.c_str(), 1);
  setDataDir("");
}

TEST(DataDir, PathInsideRefusesPathsThatLeaveTheFolder) {
  struct Case {
    const char* relative;
    const char* inside;  // nullptr: refused
  };
  const Case cases[] = {
      {"ui/pagegame.ab", "/d/ui/pagegame.ab"},
      {"./levels/level1.ab", "/d/levels/level1.ab"},
      {"a/../b.ab", "/d/b.ab"},
      {"../outside.ab", nullptr},
      {"a/../../outside.ab", nullptr},
      {"/etc/passwd", nullptr},
      {"", nullptr},
      {"..", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative);
    auto got = pathInside("/d", c.relative);
    if (c.inside)
      EXPECT_EQ(got, std::string(c.inside));
    else
      EXPECT_FALSE(got.has_value()) << *got;
  }
}
