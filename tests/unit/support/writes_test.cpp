// Writing where the question said: places, folders reached without links,
// whole files replaced through a temporary file, copies that replace links.
#include "support/writes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/fileops.h"

namespace tama::support {
namespace {

class Writes : public ::testing::Test {
 protected:
  Writes() {
    std::string t = "/tmp/writes_test_XXXXXX";
    char buf[4096];
    dir_ = realpath(mkdtemp(t.data()), buf);
    mkdir(P("in").c_str(), 0700);
    mkdir(P("out").c_str(), 0700);
    Put("out/victim.txt", "canary");
    // links inside that point outside: to a file, to a missing file, to a folder
    symlink(P("out/victim.txt").c_str(), P("in/v.lnk").c_str());
    symlink(P("out/missing.txt").c_str(), P("in/m.lnk").c_str());
    symlink(P("out").c_str(), P("in/d.lnk").c_str());
  }
  ~Writes() override { std::system(("chmod -R u+w '" + dir_ + "'; rm -rf '" + dir_ + "'").c_str()); }
  std::string P(const std::string& name) const { return dir_ + "/" + name; }
  void Put(const std::string& name, const std::string& text) { std::ofstream(P(name), std::ios::binary) << text; }
  bool Exists(const std::string& name) const {
    struct stat st;
    return lstat(P(name).c_str(), &st) == 0;
  }
  bool IsLink(const std::string& name) const {
    struct stat st;
    return lstat(P(name).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(P(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // the entries of a folder that are not the ones named
  int Others(const std::string& folder, std::initializer_list<const char*> known) const {
    std::vector<TDirEntry> entries;
    EXPECT_TRUE(ListFolder(P(folder), entries));
    int n = 0;
    for (const auto& e : entries) {
      bool k = false;
      for (const char* x : known) k = k || e.name == x;
      if (!k) ++n;
    }
    return n;
  }
  std::string dir_, why_;
};

TEST_F(Writes, PlacesFollowLinksWhereTheWriteWould) {
  struct {
    const char* name;
    std::string write, entry;  // WritePlace, EntryPlace
  } cases[] = {
      {"in/v.lnk", P("out/victim.txt"), P("in/v.lnk")},
      {"in/m.lnk", P("out/missing.txt"), P("in/m.lnk")},
      {"in/d.lnk/x.txt", P("out/x.txt"), P("out/x.txt")},
      {"in/new/../x.txt", P("in/x.txt"), P("in/x.txt")},
      {"in/plain.txt", P("in/plain.txt"), P("in/plain.txt")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WritePlace(P(c.name)), c.write) << c.name;
    EXPECT_EQ(EntryPlace(P(c.name)), c.entry) << c.name;
  }
  EXPECT_TRUE(HasSecurityIniComponent("/a/Security.Ini/b"));
  EXPECT_TRUE(HasSecurityIniComponent("SECURITY.INI"));
  EXPECT_FALSE(HasSecurityIniComponent("/a/security.ini.bak/b"));
}

TEST_F(Writes, FoldersAreNeverReachedThroughALink) {
  TFolder f;
  EXPECT_TRUE(f.Open(P("in")));
  EXPECT_FALSE(f.Open(P("in/d.lnk")));
  EXPECT_TRUE(errno == ENOTDIR || errno == ELOOP);
  EXPECT_FALSE(f.Open("relative"));
  ASSERT_TRUE(f.Open(P("in")));
  TFolder sub;
  EXPECT_FALSE(f.OpenSub("d.lnk", true, sub));
  EXPECT_FALSE(f.OpenSub("security.ini", true, sub));
  EXPECT_FALSE(Exists("in/security.ini"));
  EXPECT_TRUE(f.OpenSub("made", true, sub));
  EXPECT_TRUE(Exists("in/made"));
  // a write at a place whose folder became a link fails instead of following it
  EXPECT_FALSE(ReplaceWholeFile(P("in/d.lnk/x.txt"), "evil", why_));
  EXPECT_FALSE(Exists("out/x.txt"));
  EXPECT_LT(OpenAtPlace(P("in/v.lnk"), O_WRONLY | O_APPEND, 0), 0);
  EXPECT_EQ(Read("out/victim.txt"), "canary");
  EXPECT_LT(OpenAtPlace(P("in/security.ini"), O_WRONLY | O_CREAT, 0666), 0);
  EXPECT_FALSE(MakeFoldersAt(P("in/a/SECURITY.ini/b"), why_));
  EXPECT_EQ(why_, "security.ini");
  EXPECT_FALSE(Exists("in/a/SECURITY.ini"));
  EXPECT_TRUE(MakeFoldersAt(P("in/a/b/c"), why_)) << why_;
  EXPECT_TRUE(Exists("in/a/b/c"));
}

TEST_F(Writes, AWholeFileIsReplacedOnlyWhenComplete) {
  Put("in/f.txt", "old");
  chmod(P("in/f.txt").c_str(), 0640);
  {
    TReplaceFile r;
    ASSERT_TRUE(r.Open(P("in/f.txt")));
    ASSERT_TRUE(r.Write("half"));
    EXPECT_EQ(Read("in/f.txt"), "old");  // not before the commit
    EXPECT_EQ(Others("in", {"f.txt", "v.lnk", "m.lnk", "d.lnk"}), 1);  // the temporary file
  }
  EXPECT_EQ(Read("in/f.txt"), "old");  // dropped: the old file stays
  EXPECT_EQ(Others("in", {"f.txt", "v.lnk", "m.lnk", "d.lnk"}), 0);
  ASSERT_TRUE(ReplaceWholeFile(P("in/f.txt"), "new", why_)) << why_;
  EXPECT_EQ(Read("in/f.txt"), "new");
  struct stat st;
  ASSERT_EQ(stat(P("in/f.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the mode is kept
  // the entry of a link is replaced by the file, the link's target stays
  TReplaceFile r;
  TFolder in;
  ASSERT_TRUE(in.Open(P("in")));
  ASSERT_TRUE(r.OpenIn(in, "v.lnk") && r.Write("mine") && r.Commit());
  EXPECT_FALSE(IsLink("in/v.lnk"));
  EXPECT_EQ(Read("in/v.lnk"), "mine");
  EXPECT_EQ(Read("out/victim.txt"), "canary");
  // without replacing: an existing name is kept
  TReplaceFile n;
  ASSERT_TRUE(n.OpenIn(in, "f.txt") && n.Write("other"));
  EXPECT_FALSE(n.Commit(false));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(Read("in/f.txt"), "new");
}

TEST_F(Writes, StalePartsGoLiveOnesStay) {
  Put("in/t.txt", "t");
  const std::string stale = PartPrefix("t.txt") + "AAAAAA", other = PartPrefix("u.txt") + "BBBBBB";
  Put("in/" + stale, "stale");
  Put("in/" + other, "another target's");
  TReplaceFile live;
  ASSERT_TRUE(live.Open(P("in/t.txt")));
  RemoveStaleParts(P("in/t.txt"));
  EXPECT_FALSE(Exists("in/" + stale));
  EXPECT_TRUE(Exists("in/" + other));
  EXPECT_EQ(Others("in", {"t.txt", "v.lnk", "m.lnk", "d.lnk", other.c_str()}), 1);  // the live one
  ASSERT_TRUE(live.Write("x") && live.Commit());
  EXPECT_EQ(Read("in/t.txt"), "x");
}

TEST_F(Writes, CopiesReplaceLinksAndSkipSecurityIni) {
  mkdir(P("src").c_str(), 0700);
  mkdir(P("src/sub").c_str(), 0700);
  Put("src/v.lnk", "evil");
  Put("src/m.lnk", "evil2");
  Put("src/security.ini", "[x]");
  Put("src/sub/SECURITY.INI", "[y]");
  symlink("v.lnk", P("src/rel").c_str());
  mkfifo(P("src/pipe").c_str(), 0600);
  TFolder dest;
  ASSERT_TRUE(dest.Open(dir_));
  TCopyReport report;
  // into "in": its v.lnk and m.lnk are links to outside files
  ASSERT_TRUE(CopyInto(dest, "in", P("src"), report)) << report.reason;
  EXPECT_EQ(Read("in/v.lnk"), "evil");
  EXPECT_EQ(Read("in/m.lnk"), "evil2");
  EXPECT_EQ(Read("out/victim.txt"), "canary");
  EXPECT_FALSE(Exists("out/missing.txt"));
  EXPECT_TRUE(IsLink("in/rel"));  // a link is copied as a link
  EXPECT_FALSE(Exists("in/security.ini"));
  EXPECT_FALSE(Exists("in/sub/SECURITY.INI"));
  EXPECT_FALSE(Exists("in/pipe"));
  EXPECT_EQ(report.skipped.size(), 3u);
  // a folder of the copy that is a link in the destination is not entered
  mkdir(P("src2").c_str(), 0700);
  mkdir(P("src2/d.lnk").c_str(), 0700);
  Put("src2/d.lnk/x.txt", "evil");
  TFolder in;
  ASSERT_TRUE(in.Open(P("in")));
  TCopyReport r2;
  EXPECT_FALSE(CopyInto(in, "d.lnk", P("src2/d.lnk"), r2));
  EXPECT_FALSE(Exists("out/x.txt"));
  // never into itself
  TFolder srcSub;
  ASSERT_TRUE(srcSub.Open(P("src/sub")));
  TCopyReport r3;
  EXPECT_FALSE(CopyInto(srcSub, "again", P("src"), r3));
}

TEST_F(Writes, HardLinksNeverThroughALinkNorToOne) {
  Put("in/a.txt", "a");
  TFolder in, out;
  ASSERT_TRUE(in.Open(P("in")));
  EXPECT_TRUE(HardLinkInto(in, "a.txt", in, "b.txt"));
  EXPECT_EQ(Read("in/b.txt"), "a");
  EXPECT_FALSE(HardLinkInto(in, "v.lnk", in, "c.txt"));  // a link is no file
  EXPECT_FALSE(Exists("in/c.txt"));
  EXPECT_FALSE(out.Open(P("in/d.lnk")));
}

TEST_F(Writes, ModesAndLinksAtAPlace) {
  Put("in/f.txt", "f");
  EXPECT_TRUE(ChangeModeAt(P("in/f.txt"), 0400, why_)) << why_;
  struct stat st;
  ASSERT_EQ(stat(P("in/f.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0400u);
  EXPECT_FALSE(ChangeModeAt(P("in/v.lnk"), 0400, why_));  // never through a link
  ASSERT_EQ(stat(P("out/victim.txt").c_str(), &st), 0);
  EXPECT_NE(st.st_mode & 0777, 0400u);
  EXPECT_TRUE(MakeLinkAt(P("in/v.lnk"), P("in/f.txt"), why_)) << why_;  // replaces the old link
  EXPECT_EQ(Read("in/v.lnk"), "f");
  EXPECT_FALSE(MakeLinkAt(P("in/d.lnk/new.lnk"), P("in/f.txt"), why_));
  EXPECT_FALSE(Exists("out/new.lnk"));
}

}  // namespace
}  // namespace tama::support
