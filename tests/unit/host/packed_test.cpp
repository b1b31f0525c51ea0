// Packed programs: the packer, loading a program out of an executable, its
// resources, "-runtime" and "-resource", and corrupt containers.
#include "host/packed.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "commands/families.h"
#include "engine/files_state.h"
#include "engine/modules.h"
#include "engine/tama.h"
#include "host/startup.h"
#include "sjis/convert.h"
#include "support/fmix.h"

namespace tama::host {
namespace {

// Records instead of showing: each Display text is appended to shown with a newline, and each
// error dialog's log is appended to errors. Every error dialog is answered with kStop, so a
// failing program ends rather than waiting for a choice.
class TRecordingHost : public THost {
 public:
  // The newline after each text is what makes two displays of "picture bytes" and "packed" compare
  // equal to "picture bytes\npacked\n".
  void Display(std::string_view text) override {
    shown += text;
    shown += '\n';
  }
  // The second argument is dropped and the text goes through Display, so messages end up in shown
  // as well.
  void Message(std::string_view text, std::string_view) override { Display(text); }
  TErrorAnswer ShowErrorDialog(const std::string& log) override {
    errors += log;
    return TErrorAnswer::kStop;
  }
  bool Headless() const override { return true; }
  std::string shown, errors;
};

// Each test runs inside its own fresh folder, which the constructor also makes the working folder,
// so relative names such as "data/pic.txt" and "runtime" resolve there. The destructor goes back
// to the earlier folder before removing this one.
class Packed : public ::testing::Test {
 protected:
  Packed() {
    std::string t = "/tmp/packed_test_XXXXXX";
    // mkdtemp fills in the XXXXXX in place, which is why the template is held in a writable
    // string.
    dir_ = mkdtemp(t.data());
    char buf[4096];
    // dir_ is resolved to a path without symbolic links because error texts are compared against
    // it literally, as in ACorruptContainerGivesTheExtractionError.
    dir_ = realpath(dir_.c_str(), buf);
    (void)!getcwd(buf, sizeof buf);
    oldCwd_ = buf;
    (void)!chdir(dir_.c_str());
    mkdir("data", 0700);
    Put("data/pic.txt", "picture bytes");
    // The runtime is made executable; the packed app built from it is later checked for mode 0755.
    Put("runtime", Read("/bin/true"));  // an ELF image standing for the run-time
    chmod("runtime", 0755);
  }
  ~Packed() override {
    (void)!chdir(oldCwd_.c_str());
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  static void Put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // EXPECT_EQ rather than ASSERT_EQ, because gtest's ASSERT macros only work in functions
  // returning void; on failure the path is still returned and the test goes on.
  std::string PackedApp(const std::string& program) {
    std::string error = PackProgram(dir_ + "/runtime", program, dir_ + "/app", {"./data/pic.txt"});
    EXPECT_EQ(error, "");
    return dir_ + "/app";
  }
  // Runs host::Main with the arguments; standard output and error come back.
  int RunMainWith(std::vector<std::string> args, std::string& out, std::string& err) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    int status = Main(static_cast<int>(argv.size()), argv.data());
    // Flushed first so output Main left in the stdout buffer reaches the capture.
    std::fflush(stdout);
    out = ::testing::internal::GetCapturedStdout();
    err = ::testing::internal::GetCapturedStderr();
    (void)!chdir(dir_.c_str());
    return status;
  }

  std::string dir_, oldCwd_;
};

// The program reads the resource data\pic.txt into A, shows A, then shows "packed". The resource
// is named with a backslash, in the form ResourceEntryName gives. Its lines end in CR LF, the same
// way the --pack test shows a program being stored.
const char* const kProgram = "Aに、『data\\pic.txt』を、読む\r\nAを、表示\r\n「packed」を、表示\r\n";

TEST_F(Packed, APackedProgramRunsWithItsResources) {
  const std::string app = PackedApp(kProgram);
  struct stat st;
  ASSERT_EQ(stat(app.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  // the image comes first, unchanged
  EXPECT_EQ(Read(app).substr(0, Read("runtime").size()), Read("runtime"));

  TRecordingHost host;
  TTamaBase tama(host);
  std::vector<const TCommandFamily*> families;
  for (const TCommandFamily& f : AllCommandFamilies()) families.push_back(&f);
  tama.SetHandlers(families);
  tama.commandLine = {app};
  ASSERT_TRUE(LoadPackedProgram(tama, app));
  EXPECT_TRUE(tama.packedSource);
  // The program's file name is the executable path, converted to Shift-JIS.
  EXPECT_EQ(tama.programFileName, sjis::Utf8ToSjisLossy(app));  // error lines name the executable
  EXPECT_EQ(tama.sourceText, kProgram);
  // The Shift-JIS error log is turned back into UTF-8 so a failure prints readably.
  EXPECT_EQ(RunMain(tama, families), 0) << sjis::SjisToUtf8(host.errors);
  EXPECT_EQ(host.shown, "picture bytes\npacked\n");
  // the resource was copied into the private folder, which goes with the state
  ASSERT_EQ(Files(tama).extracted.size(), 1u);
  const std::string copy = Files(tama).extracted[0];
  EXPECT_EQ(Read(copy), "picture bytes");
  // Dropping the file state removes the private folder, so the extracted copy is gone, while the
  // app it came from remains.
  tama.fileState.reset();
  EXPECT_NE(stat(copy.c_str(), &st), 0);
  EXPECT_EQ(stat(app.c_str(), &st), 0);  // the executable itself stays
}

TEST_F(Packed, RunAsFirstArgumentAndExecutablesWithoutAProgram) {
  const std::string app = PackedApp(kProgram);
  TRecordingHost host;
  TTamaBase tama(host);
  // Passing "-run" as the third argument makes the load decline even for a real packed app.
  EXPECT_FALSE(LoadPackedProgram(tama, app, "-run"));
  // The bare runtime has nothing appended, so there is no program to load.
  EXPECT_FALSE(LoadPackedProgram(tama, dir_ + "/runtime"));
  // a container without the program entry
  Put("noprog", Read("runtime") + support::BuildFileMix({{"other", "x", 0}}));
  // The container holds only an "other" entry, so the load is refused and packedSource stays
  // false.
  EXPECT_FALSE(LoadPackedProgram(tama, dir_ + "/noprog"));
  EXPECT_FALSE(tama.packedSource);
}

TEST_F(Packed, ACorruptContainerGivesTheExtractionError) {
  std::string app = Read(PackedApp(kProgram));
  const size_t at = Read("runtime").size();
  app[at + 5] = static_cast<char>(0x30);  // far more records than the file holds
  Put("broken", app);
  TRecordingHost host;
  TTamaBase tama(host);
  try {
    // The load must throw ETama; reaching ADD_FAILURE means it returned normally.
    LoadPackedProgram(tama, dir_ + "/broken");
    ADD_FAILURE();
  } catch (const ETama& e) {
    EXPECT_EQ(std::string(e.what()), "[エラー] (0行目): ファイルの展開に失敗しました。\"" +
                                         sjis::Utf8ToSjisLossy(dir_) +
                                         "/broken\"は、TFileMixHeaderでは形式が違うため読めません。");
  }
}

TEST_F(Packed, ResourceContainersAreNeverRemoved) {
  Put("res.fmx", support::BuildFileMix({{"a.txt", "A", 0}}));
  {
    TRecordingHost host;
    TTamaBase tama(host);
    ASSERT_TRUE(OpenResource(tama, dir_ + "/res.fmx"));
    // The entry was packed as "a.txt" but is found when looked up as "A.TXT".
    EXPECT_EQ(ExtractPackedFile(tama, "A.TXT").empty(), false);
    EXPECT_TRUE(OpenResource(tama, PackedApp(kProgram)));  // an executable that carries one
    // A plain file with no container, and a path that does not exist, are both refused.
    EXPECT_FALSE(OpenResource(tama, dir_ + "/data/pic.txt"));
    EXPECT_FALSE(OpenResource(tama, dir_ + "/none"));
  }
  struct stat st;
  // Once tama is gone, res.fmx still exists: opened containers are not removed with the state,
  // unlike extracted copies.
  EXPECT_EQ(stat((dir_ + "/res.fmx").c_str(), &st), 0);
}

TEST_F(Packed, ModulesArePackedUnderTheirOwnNames) {
  Put("libtamakazu-qt.so", "QT MODULE");
  Put("libtamakazu-web.so", "WEB MODULE");
  ASSERT_EQ(PackProgram(dir_ + "/runtime", kProgram, dir_ + "/app", {"./data/pic.txt"},
                        {{"qt", dir_ + "/libtamakazu-qt.so"}, {"web", dir_ + "/libtamakazu-web.so"}}),
            "");
  support::TContainerPlace place;
  // ReadOverlay finds the offset and length of the container appended to the executable, and the
  // reader is limited to that span.
  ASSERT_TRUE(support::ReadOverlay(dir_ + "/app", place));
  support::TFileMixReader r(dir_ + "/app", place.offset, place.length);
  std::string bytes;
  // Modules are stored in upper case under the "<MODULES>\\" prefix; the next check shows the bare
  // name finds nothing, so module entries stay apart from program files.
  ASSERT_TRUE(r.Extract("<MODULES>\\LIBTAMAKAZU-QT.SO", bytes));
  EXPECT_EQ(bytes, "QT MODULE");
  ASSERT_TRUE(r.Extract("<MODULES>\\LIBTAMAKAZU-WEB.SO", bytes));
  EXPECT_EQ(bytes, "WEB MODULE");
  EXPECT_FALSE(r.Find("LIBTAMAKAZU-QT.SO"));  // no file of the program by that name
  // the packed modules come out for the run-time that carries them
  TPackedModules modules(dir_ + "/app");
  std::string error;
  EXPECT_EQ(Read(modules.FileFor("qt", error)), "QT MODULE");
  // a module file that cannot be read leaves no output
  EXPECT_EQ(PackProgram(dir_ + "/runtime", kProgram, dir_ + "/app2", {}, {{"qt", dir_ + "/absent.so"}}),
            "cannot read " + dir_ + "/absent.so");
  struct stat st;
  EXPECT_NE(stat((dir_ + "/app2").c_str(), &st), 0);
}

TEST_F(Packed, AFileNamedLikeAPackedModuleIsRefused) {
  // A real resource path that starts with "<modules>" would fall under the prefix kept for
  // modules, so packing is refused and no app is written.
  mkdir("<modules>", 0700);
  Put("<modules>/libtamakazu-qt.so", "not the module");
  EXPECT_EQ(PackProgram(dir_ + "/runtime", kProgram, dir_ + "/app", {"<modules>/libtamakazu-qt.so"}),
            "<modules>/libtamakazu-qt.so: a name kept for the run-time's modules");
  struct stat st;
  EXPECT_NE(stat((dir_ + "/app").c_str(), &st), 0);
}

TEST_F(Packed, ResourceEntryNames) {
  // A leading "./" is dropped and '/' becomes '\\'; non-ASCII names keep their characters.
  EXPECT_EQ(ResourceEntryName("./data/pic.txt"), "data\\pic.txt");
  EXPECT_EQ(ResourceEntryName(reinterpret_cast<const char*>(u8"表/ソ.wav")), "表\\ソ.wav");
}

TEST_F(Packed, CommandLineRuntimeAndPackedStartFiles) {
  const std::string app = PackedApp(kProgram);
  std::string out, err;
  // The packed app runs both through "-runtime" and when named directly as the program.
  EXPECT_EQ(RunMainWith({"tamakazu", "--headless", "-runtime", app}, out, err), 0) << err;
  EXPECT_EQ(out, "picture bytes\npacked\n");
  // the packed executable named as the program
  EXPECT_EQ(RunMainWith({"tamakazu", "--headless", app}, out, err), 0) << err;
  EXPECT_EQ(out, "picture bytes\npacked\n");
  // no container at all, and a corrupt one
  EXPECT_EQ(RunMainWith({"tamakazu", "--headless", "-runtime", dir_ + "/runtime"}, out, err), 1);
  EXPECT_EQ(err, reinterpret_cast<const char*>(u8"指定されたプログラムファイルは壊れています。\n"));
  std::string broken = Read(app);
  broken[Read("runtime").size() + 5] = static_cast<char>(0x30);
  Put("broken", broken);
  EXPECT_EQ(RunMainWith({"tamakazu", "--headless", "-runtime", dir_ + "/broken"}, out, err), 1);
  EXPECT_NE(err.find(reinterpret_cast<const char*>(u8"ファイルの展開に失敗しました。")), std::string::npos) << err;
  EXPECT_NE(err.find("TFileMixHeader"), std::string::npos) << err;
}

TEST_F(Packed, ThePackOption) {
  Put("prog.tmk", reinterpret_cast<const char*>(u8"「packed」を、表示\n"));
  std::string out, err;
  // --pack writes the program and the listed resources into "made"; without -o the same command
  // exits with status 2.
  EXPECT_EQ(RunMainWith({"tamakazu", "--pack", "prog.tmk", "-o", "made", "data/pic.txt"}, out, err), 0) << err;
  support::TContainerPlace place;
  ASSERT_TRUE(support::ReadOverlay(dir_ + "/made", place));
  support::TFileMixReader r(dir_ + "/made", place.offset, place.length);
  std::string text;
  // The program is stored as "tamakazu.tmk", turned into Shift-JIS with CR LF line ends; the
  // resource is stored upper-cased as "DATA\\PIC.TXT".
  ASSERT_TRUE(r.Extract("tamakazu.tmk", text));
  EXPECT_EQ(text, "「packed」を、表示\r\n");  // Shift-JIS, CR LF
  ASSERT_TRUE(r.Extract("DATA\\PIC.TXT", text));
  EXPECT_EQ(text, "picture bytes");
  EXPECT_EQ(RunMainWith({"tamakazu", "--pack", "prog.tmk"}, out, err), 2);
}

}  // namespace
}  // namespace tama::host
