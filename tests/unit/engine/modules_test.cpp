// The module loader: where modules are looked for, a missing one, and the
// error of a command that needs one.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/modules.h"
#include "engine/tama.h"
#include "support/fmix.h"

namespace tama {
namespace {

class TQuietHost : public THost {
 public:
  void Display(std::string_view) override {}
  void Message(std::string_view, std::string_view) override {}
  TErrorAnswer ShowErrorDialog(const std::string&) override { return TErrorAnswer::kStop; }
  bool Headless() const override { return true; }
};

TEST(Modules, FoldersStartWithTheNamedOneThenTheRunTimesOwn) {
  setenv("TAMAKAZU_MODULE_DIR", "/opt/mods", 1);
  const auto folders = ModuleFolders();
  unsetenv("TAMAKAZU_MODULE_DIR");
  ASSERT_GE(folders.size(), 4u);
  EXPECT_EQ(folders[0], "/opt/mods");
  // the test binary's own folder, then ../lib/tamakazu beside it
  EXPECT_EQ(folders[2], folders[1] + "/../lib/tamakazu");
  EXPECT_EQ(ModuleFolders().size(), folders.size() - 1);
}

TEST(Modules, TheInstalledFoldersComeLastOnceEach) {
  const auto folders = ModuleFolders();
  for (const char* installed : {"/usr/local/lib/tamakazu", "/usr/lib/tamakazu"})
    EXPECT_EQ(std::count(folders.begin(), folders.end(), installed), 1) << installed;
  EXPECT_EQ(folders.back(), "/usr/lib/tamakazu");
}

// A scratch folder, with TMPDIR pointing into it while the test runs.
class ModuleFiles : public ::testing::Test {
 protected:
  ModuleFiles() {
    std::string t = "/tmp/modules_test_XXXXXX";
    dir_ = mkdtemp(t.data());
    mkdir((dir_ + "/tmp").c_str(), 0700);
    const char* old = std::getenv("TMPDIR");
    if (old) oldTmp_ = old;
    hadTmp_ = old != nullptr;
    setenv("TMPDIR", (dir_ + "/tmp").c_str(), 1);
  }
  ~ModuleFiles() override {
    if (hadTmp_)
      setenv("TMPDIR", oldTmp_.c_str(), 1);
    else
      unsetenv("TMPDIR");
    unsetenv("TAMAKAZU_MODULE_DIR");
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  static void Put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
  }
  // An executable with a container of these entries behind it.
  std::string PackedExe(const std::vector<support::TFileMixItem>& items) {
    const std::string image = Read("/bin/true");
    Put(dir_ + "/app", image + support::BuildFileMix(items) + support::ContainerTrailer(image.size()));
    return dir_ + "/app";
  }
  std::string dir_, oldTmp_;
  bool hadTmp_ = false;
};

TEST_F(ModuleFiles, TheFileToPackIsTheFirstBuiltForThisRunTime) {
  setenv("TAMAKAZU_MODULE_DIR", dir_.c_str(), 1);
  const std::string file = dir_ + "/libtamakazu-fake.so";
  // modules of other builds: another id, this one followed by more, this one
  // as the tail of a longer one
  for (const std::string& other : {std::string("0.0.9-000000000000"), std::string(ModuleBuildId()) + "-more",
                                   "1" + std::string(ModuleBuildId()), "." + std::string(ModuleBuildId())}) {
    Put(file, "module of " + other + '\0');
    EXPECT_EQ(ModuleFileFor("fake"), "") << other;
  }
  // this build's, at the start, after other bytes, and after a longer one
  for (const std::string& bytes : {std::string(ModuleBuildId()) + '\0', "head" + std::string(1, '\0') + ModuleBuildId() + '\0' + "tail",
                                   "x" + std::string(ModuleBuildId()) + '\0' + "\x01" + ModuleBuildId() + '\0'}) {
    Put(file, bytes);
    EXPECT_EQ(ModuleFileFor("fake"), file) << bytes;
  }
  unlink(file.c_str());
  EXPECT_EQ(ModuleFileFor("fake"), "");
}

TEST(Modules, EntryNamesOfPackedModules) {
  EXPECT_EQ(PackedModuleEntry("qt"), "<MODULES>\\LIBTAMAKAZU-QT.SO");
  struct {
    const char* name;
    bool kept;
  } const cases[] = {
      {"<MODULES>\\LIBTAMAKAZU-QT.SO", true},
      {"<modules>\\anything", true},  // names are upper-cased in a container
      {"<MODULES>\\", true},
      {"MODULES\\LIBTAMAKAZU-QT.SO", false},
      {"data\\<MODULES>\\x", false},
      {"<MODULES>", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPackedModuleEntry(c.name), c.kept) << c.name;
}

TEST_F(ModuleFiles, PackedModulesComeOutWithTheirCompanionAndGoAtTheEnd) {
  const std::string app = PackedExe({{"TAMAKAZU.TMK", "program", 1},
                                     {PackedModuleEntry("qt"), "QT MODULE", 0},
                                     {PackedModuleEntry("web"), "WEB MODULE", 0},
                                     {PackedModuleEntry("net"), "NET MODULE", 0}});
  std::string folder;
  {
    TPackedModules packed(app);
    EXPECT_EQ(packed.Folder(), "");  // nothing taken out before it is needed
    std::string error;
    const std::string qt = packed.FileFor("qt", error);
    EXPECT_EQ(error, "");
    folder = packed.Folder();
    ASSERT_EQ(folder.rfind(dir_ + "/tmp/tamakazu-modules-", 0), 0u) << folder;
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(qt, folder + "libtamakazu-qt.so");
    EXPECT_EQ(Read(qt), "QT MODULE");
    // the web engine's module beside the view's, which opens it from there
    EXPECT_EQ(Read(folder + "libtamakazu-web.so"), "WEB MODULE");
    EXPECT_FALSE(Exists(folder + "libtamakazu-net.so"));  // not wanted yet
    // asked again: the same file, not written twice
    EXPECT_EQ(packed.FileFor("qt", error), qt);
    // a module the executable does not carry
    EXPECT_EQ(packed.FileFor("media", error), "");
    EXPECT_EQ(error, "");
    EXPECT_EQ(Read(packed.FileFor("net", error)), "NET MODULE");
  }
  EXPECT_FALSE(Exists(folder));
}

TEST_F(ModuleFiles, AnExecutableWithoutModulesTakesNothingOut) {
  std::string error;
  {
    TPackedModules plain("/bin/true");
    EXPECT_EQ(plain.FileFor("qt", error), "");
    TPackedModules none(dir_ + "/absent");
    EXPECT_EQ(none.FileFor("qt", error), "");
    TPackedModules programOnly(PackedExe({{"TAMAKAZU.TMK", "program", 1}}));
    EXPECT_EQ(programOnly.FileFor("qt", error), "");
    EXPECT_EQ(programOnly.Folder(), "");
  }
  EXPECT_EQ(error, "");
  EXPECT_TRUE(std::filesystem::is_empty(dir_ + "/tmp"));
}

TEST_F(ModuleFiles, AFolderThatCannotBeMadeIsTheReason) {
  setenv("TMPDIR", (dir_ + "/missing").c_str(), 1);
  TPackedModules packed(PackedExe({{PackedModuleEntry("qt"), "QT MODULE", 0}}));
  std::string error;
  EXPECT_EQ(packed.FileFor("qt", error), "");
  EXPECT_NE(error.find(dir_ + "/missing/tamakazu-modules-"), std::string::npos) << error;
}

TEST(Modules, AMissingModuleIsNullWithItsFileNamed) {
  std::string error;
  EXPECT_EQ(LoadModuleInterface("nothing", error), nullptr);
  EXPECT_EQ(error, "libtamakazu-nothing.so: not found");
  // asked again: the same answer without looking again
  error.clear();
  EXPECT_EQ(LoadModule<int>("nothing", error), nullptr);
  EXPECT_EQ(error, "libtamakazu-nothing.so: not found");
}

TEST(Modules, ACommandWithoutItsModuleRaisesThePartMessage) {
  TQuietHost host;
  TTamaBase t(host);
  try {
    RaiseModuleMissing(t, "印刷", "qt");
    FAIL() << "no error";
  } catch (const ETama&) {
    EXPECT_NE(t.errorLog.Text().find("\"印刷\"命令に必要な部品\"libtamakazu-qt.so\"が見つかりません。"), std::string::npos)
        << t.errorLog.Text();
  }
}

}  // namespace
}  // namespace tama
