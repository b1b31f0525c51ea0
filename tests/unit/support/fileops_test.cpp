/*
 * Tests the folder and file operations: sorted listing, wildcard matching of names, removing,
 * copying, moving and renaming trees, making folders, and moving to the trash. Each FileOps test
 * works in its own temporary folder and builds every path through P, since the working folder is
 * never changed. TrashKeepsTheOriginalPlace points XDG_DATA_HOME into that folder so the trash
 * lands there, and clears it at the end.
 */
#include "support/fileops.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace tama::support {
namespace {

class FileOps : public ::testing::Test {
 protected:
  FileOps() {
    std::string t = "/tmp/fileops_test_XXXXXX";
    dir_ = mkdtemp(t.data());
    char buf[4096];
    // The folder is resolved to a path without symbolic links, since trash info records full paths
    // built from it.
    dir_ = realpath(dir_.c_str(), buf);
  }
  // Write permission is restored over the whole tree first, because rm cannot delete entries of a
  // folder that has lost it.
  ~FileOps() override { std::system(("chmod -R u+w '" + dir_ + "'; rm -rf '" + dir_ + "'").c_str()); }
  std::string P(const std::string& name) const { return dir_ + "/" + name; }
  void Put(const std::string& name, const std::string& text = "x") { std::ofstream(P(name), std::ios::binary) << text; }
  // lstat does not follow a link, so a symbolic link counts as existing on its own, whatever its
  // target.
  bool Exists(const std::string& name) const {
    struct stat st;
    return lstat(P(name).c_str(), &st) == 0;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(P(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string dir_;
  // Receives the failure text of each operation and is printed when an ASSERT fails.
  std::string why_;
};

// The expected order is case-insensitive: byte order would put "Sub" before "b.txt". The "." and
// ".." entries are omitted, but dot names are kept, and a link to a folder is reported as both a
// folder and a link.
TEST_F(FileOps, ListingIsSortedWithoutDotEntriesButWithDotNames) {
  Put("b.txt");
  Put("A.txt");
  Put("c.TXT");
  Put(".hidden");
  mkdir(P(".git").c_str(), 0700);
  mkdir(P("Sub").c_str(), 0700);
  symlink(P("Sub").c_str(), P("link").c_str());
  std::vector<TDirEntry> e;
  ASSERT_TRUE(ListFolder(dir_, e));
  std::vector<std::string> names;
  // A "/" suffix marks a folder and "@" marks a link, so "link/@" is a link to a folder.
  for (const auto& x : e) names.push_back(x.name + (x.folder ? "/" : "") + (x.link ? "@" : ""));
  EXPECT_EQ(names, (std::vector<std::string>{".git/", ".hidden", "A.txt", "b.txt", "c.TXT", "link/@", "Sub/"}));
  EXPECT_FALSE(ListFolder(P("none"), e));
}

TEST(FileWild, Matches) {
  struct TCase {
    const char* pattern;
    const char* name;
    bool match;
  };
  // Matching ignores case ("*.txt" matches "a.TXT"), including full-width letters. "?" takes one
  // whole character, such as 表, not one byte. "#" and "[" are plain characters, and "*" matches an
  // empty name.
  const TCase cases[] = {
      {"*.txt", "a.TXT", true},   {"*.txt", "a.txt.bak", false}, {"*.*", "noext", true},
      {"?.c", "a.c", true},       {"?.c", "ab.c", false},        {"a*b*c", "aXbYc", true},
      {"a*b*c", "aXbY", false},   {"表*", "表ソ.txt", true},     {"?ソ", "表ソ", true},
      {"#1", "#1", true},         {"[a]", "[a]", true},          {"*", "", true},
      {"ａ*", "Ａb", true},
  };
  for (const auto& c : cases) EXPECT_EQ(FileWildMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// The link inside tree is removed without its target being emptied, so keep/precious survives.
TEST_F(FileOps, RemoveTreeNeverFollowsLinksAndKeepsSecurityIni) {
  mkdir(P("keep").c_str(), 0700);
  Put("keep/precious");
  mkdir(P("tree").c_str(), 0700);
  mkdir(P("tree/.dot").c_str(), 0700);
  Put("tree/.dot/x");
  Put("tree/file");
  symlink(P("keep").c_str(), P("tree/link").c_str());
  ASSERT_TRUE(RemoveTree(P("tree"), why_)) << why_;
  EXPECT_FALSE(Exists("tree"));
  EXPECT_TRUE(Exists("keep/precious"));

  mkdir(P("guarded").c_str(), 0700);
  Put("guarded/Security.INI");
  Put("guarded/other");
  // A Security.INI in any case is kept, so removal reports failure, while the other files in the
  // folder are still removed.
  EXPECT_FALSE(RemoveTree(P("guarded"), why_));
  EXPECT_TRUE(Exists("guarded/Security.INI"));
  EXPECT_FALSE(Exists("guarded/other"));
}

TEST_F(FileOps, CopyMoveRename) {
  Put("a.txt", "alpha");
  ASSERT_TRUE(CopyTree(P("a.txt"), P("b.txt"), why_)) << why_;
  EXPECT_EQ(Read("b.txt"), "alpha");
  // Copying a file onto itself fails and leaves it unchanged.
  EXPECT_FALSE(CopyTree(P("a.txt"), P("a.txt"), why_));  // never its own source
  EXPECT_EQ(Read("a.txt"), "alpha");

  mkdir(P("src").c_str(), 0700);
  Put("src/one", "1");
  Put("src/security.ini", "[x]");
  ASSERT_TRUE(CopyTree(P("src"), P("dst"), why_)) << why_;
  EXPECT_EQ(Read("dst/one"), "1");
  // security.ini is skipped when copying, and copying a folder into its own subfolder is refused.
  EXPECT_FALSE(Exists("dst/security.ini"));
  EXPECT_FALSE(CopyTree(P("src"), P("src/inner"), why_));

  // RenameNoReplace refuses an existing target, whereas MovePath below overwrites one.
  EXPECT_FALSE(RenameNoReplace(P("a.txt"), P("b.txt"), why_));
  EXPECT_EQ(Read("b.txt"), "alpha");
  ASSERT_TRUE(RenameNoReplace(P("a.txt"), P("c.txt"), why_));
  EXPECT_FALSE(Exists("a.txt"));

  Put("d.txt", "delta");
  ASSERT_TRUE(MovePath(P("d.txt"), P("c.txt"), why_));  // a move replaces
  EXPECT_EQ(Read("c.txt"), "delta");
  // Moving onto a name that is security.ini in another case is refused.
  EXPECT_FALSE(MovePath(P("c.txt"), P("dst/SECURITY.ini"), why_));

  ASSERT_TRUE(MakeFolders(P("x/y/z"), why_));
  EXPECT_TRUE(Exists("x/y/z"));
  // MakeFolders succeeds on folders that already exist, but fails under a path that is a file.
  EXPECT_TRUE(MakeFolders(P("x/y"), why_));
  EXPECT_FALSE(MakeFolders(P("c.txt/sub"), why_));
}

TEST_F(FileOps, TrashKeepsTheOriginalPlace) {
  const std::string memo = reinterpret_cast<const char*>(u8"memo 表.txt");  // a native (UTF-8) name
  mkdir(P("data").c_str(), 0700);
  setenv("XDG_DATA_HOME", P("data").c_str(), 1);
  Put(memo, "m");
  bool deleted = true;
  // deleted comes back false because the file was moved into the trash rather than deleted.
  ASSERT_TRUE(MoveToTrash(P(memo), why_, &deleted)) << why_;
  EXPECT_FALSE(deleted);
  EXPECT_FALSE(Exists(memo));
  EXPECT_EQ(Read("data/Trash/files/" + memo), "m");
  std::string info = Read("data/Trash/info/" + memo + ".trashinfo");
  EXPECT_EQ(info.substr(0, 18), "[Trash Info]\nPath=");
  // The recorded path is percent-encoded UTF-8: the space becomes %20 and 表 becomes %E8%A1%A8.
  EXPECT_NE(info.find("/memo%20%E8%A1%A8.txt\nDeletionDate="), std::string::npos) << info;
  // a second file of the same name gets a name of its own
  Put(memo, "n");
  ASSERT_TRUE(MoveToTrash(P(memo), why_));
  // The second file of the same name is stored with ".2" appended.
  EXPECT_EQ(Read("data/Trash/files/" + memo + ".2"), "n");
  // folders go to the trash whole
  mkdir(P("dir").c_str(), 0700);
  Put("dir/f");
  ASSERT_TRUE(MoveToTrash(P("dir"), why_));
  EXPECT_TRUE(Exists("data/Trash/files/dir/f"));
  EXPECT_FALSE(MoveToTrash(P("none"), why_));
  // Cleared so that later tests do not inherit the trash location.
  unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace tama::support
