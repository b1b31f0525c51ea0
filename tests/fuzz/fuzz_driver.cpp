// A mutational fuzz driver for source normalisation, the executor and the
// static check.
//
// It starts from the program tests (tests/programs/*.tmk, Shift-JIS or UTF-8),
// mutates them (bit flips, byte changes, cuts, copies, splices of two
// programs, words of the language put in) and runs each result through the
// whole first run of the interpreter: words, canonical text, labels, the main
// text and the close. Each input runs in a child process with a step budget,
// so that a program that loops ends; the child dies on a sanitizer report, an
// abort or a crash, and is killed when it is still busy after the time limit
// (a hang of the run-time, not of the program). Every such input is kept in
// the findings folder with what the child wrote to standard error; a hang
// writes where the run was, and hangs are told apart by their top frames.
//
//   tamakazu_fuzz [--seconds N] [--out DIR] [--budget STEPS] [--timeout S]
//                 [--seed N] SEED_FOLDER...
//   tamakazu_fuzz --writes [--seconds N] [--out DIR] [--seed N] SEED_FOLDER...
//                 the write-path mode (below): mutated programs that write,
//                 copy, unpack, link and rename with hostile names, checked
//                 against canary files outside their folder
//   tamakazu_fuzz [--continue] --run FILE...
//                 runs inputs in this process, for a report; --continue
//                 answers the error dialog with "go on" (findings say when
//                 they need it)
//
// The host has the headless event loop on a virtual clock: waits for time
// (timers, 待つ) pass at once, and waits for the network or a child process
// sleep in poll(2) instead of spinning.
//
// The children run in a private sandbox folder that is the program folder and
// the working folder; every security question is refused, so the file
// commands change nothing outside it. Files the programs write are capped in
// size; the sandbox is emptied from time to time and removed at the end.
#include <dirent.h>
#include <execinfo.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/landlock.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#ifndef LANDLOCK_ACCESS_FS_TRUNCATE
#define LANDLOCK_ACCESS_FS_TRUNCATE (1ULL << 14)  // newer kernels than this header
#endif
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "commands/families.h"
#include "engine/files_state.h"
#include "engine/source_file.h"
#include "engine/tama.h"
#include "host/headless.h"
#include "host/startup.h"
#include "lang/check.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

using namespace tama;
namespace fs = std::filesystem;

// Shows nothing, answers the error dialog by going on or stopping, and
// refuses every security question.
class TQuietHost : public THost {
 public:
  // What a person would have seen, for comparing two runs of one program.
  std::string seen;
  void Display(std::string_view text) override {
    seen += "display: ";
    seen += text;
    seen += '\n';
  }
  void Message(std::string_view text, std::string_view) override {
    seen += "message: ";
    seen += text;
    seen += '\n';
  }
  TErrorAnswer ShowErrorDialog(const std::string& log) override {
    seen += "error dialog: ";
    seen += log;
    seen += '\n';
    return goOn ? TErrorAnswer::kContinue : TErrorAnswer::kStop;
  }
  bool Headless() const override { return true; }
  TSecurityAnswer AskSecurity(std::string_view, std::string_view) override { return TSecurityAnswer::kNo; }
  void Warning(std::string_view, std::string_view) override {}
  TEventLoop* Loop() override { return &loop_; }
  bool goOn = false;

 private:
  host::THeadlessLoop loop_{host::THeadlessLoop::TClock::kVirtual};
};

struct TOptions {
  double seconds = 180;
  std::string out = "fuzz-findings";
  uint64_t budget = 20000;
  unsigned timeout = 20;
  uint64_t seed = 0;
  std::vector<std::string> seedFolders;
  std::vector<std::string> runFiles;
  bool goOn = false;  // --run: the error dialog's answer
  bool writes = false;  // the write-path mode
};

// One first run of a program text, as the run-time does it at start; gives
// what the host was shown.
std::string RunOnce(const std::string& source, const std::string& sandbox, uint64_t budget, bool goOn,
                    bool caches = true, int level = 1) {
  TQuietHost host;
  host.goOn = goOn;
  TTamaBase tama(host);
  tama.cachesOn = caches;
  tama.random.SetSeed(12345);  // both runs of a comparison draw the same numbers
  tama.runtimePath = "tamakazu";
  tama.commandLine = {"tamakazu", "fuzz.tmk"};
  tama.programFileName = "fuzz.tmk";
  tama.securityLevel = level;  // mid: outside the sandbox every change is a question
  tama.stepBudget = budget;
  tama.sourceText = JoinLinesCrLf(source);
  Files(tama).programFolderReal = sandbox;
  std::vector<const TCommandFamily*> families;
  for (const TCommandFamily& f : AllCommandFamilies()) families.push_back(&f);
  tama.SetHandlers(families);
  // the check reads every input too (it reads whatever an editor holds);
  // included files are not looked for
  const lang::TIncludeReader noFiles = [](const std::string&, std::string&) { return false; };
  (void)lang::Analyze("fuzz.tmk", source, noFiles);
  host::RunMain(tama, families);
  return std::move(host.seen);
}

std::string ReadFile(const std::string& path) {
  std::string out;
  if (ReadSourceFile(path, out) == TSourceRead::kNotSjis) {
    // keep the bytes as they are: they are an input as good as any
    std::ifstream in(path, std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return out;
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Empties the sandbox without following links; read-only folders are made
// writable first.
void EmptyFolder(const std::string& folder) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    std::error_code ec2;
    if (e.is_directory(ec2) && !e.is_symlink(ec2)) {
      for (auto it = fs::recursive_directory_iterator(e.path(), fs::directory_options::skip_permission_denied, ec2);
           it != fs::recursive_directory_iterator(); it.increment(ec2)) {
        if (it->is_directory(ec2) && !it->is_symlink(ec2))
          fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec2);
      }
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec2);
    }
    fs::remove_all(e.path(), ec2);
  }
}

// ---- the mutations ----

class TMutator {
 public:
  TMutator(uint64_t seed, std::vector<std::string> words, std::vector<std::string> names = {})
      : rng_(seed), words_(std::move(words)), names_(std::move(names)) {
    for (const TCommandFamily& f : AllCommandFamilies())
      for (size_t i = 0; i < f.count; ++i)
        if (f.defs[i].handler) commands_.push_back(&f.defs[i]);
  }

  size_t Below(size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng_) : 0; }
  bool Chance(unsigned percent) { return Below(100) < percent; }

  std::string Mutate(const std::vector<std::string>& pool) {
    std::string s = pool[Below(pool.size())];
    const size_t rounds = 1 + Below(4);
    for (size_t r = 0; r < rounds; ++r) Once(s, pool);
    if (s.size() > kMaxSize) s.resize(kMaxSize);
    return s;
  }

 private:
  static constexpr size_t kMaxSize = 64 * 1024;

  void Once(std::string& s, const std::vector<std::string>& pool) {
    const size_t at = Below(s.size() + 1);
    switch (Below(11)) {
      case 9:
      case 10:  // a sentence of a built command with odd arguments (writing ones in the write mode)
        s.insert(at, !names_.empty() && Chance(80) ? WriteSentence() : Sentence());
        break;
      case 0:  // a bit
        if (!s.empty()) s[Below(s.size())] ^= static_cast<char>(1u << Below(8));
        break;
      case 1: {  // a byte that the readers look at
        static const char kBytes[] = {0,    '\r', '\n', '"',  '`',    '{',    '}',    '(',    ')',    '*',
                                      '#',  '&',  ';',  ',',  '=',    '?',    '\\',   '$',    '-',    '9',
                                      ':',  ' ',  '\t', '\x81', '\x82', '\x9F', '\xE0', '\xFC', '\xFF', '\xA4'};
        if (!s.empty()) s[Below(s.size())] = kBytes[Below(sizeof kBytes)];
        break;
      }
      case 2:  // a cut
        if (!s.empty()) s.erase(Below(s.size()), 1 + Below(std::min<size_t>(s.size(), 64)));
        break;
      case 3: {  // a copy of a piece
        if (s.empty()) break;
        const size_t from = Below(s.size());
        const size_t len = 1 + Below(std::min<size_t>(s.size() - from, 256));
        s.insert(at, s.substr(from, len));
        break;
      }
      case 4:
      case 5:  // a word of the language
        s.insert(at, words_[Below(words_.size())]);
        break;
      case 6: {  // the start of this program and the end of another
        const std::string& other = pool[Below(pool.size())];
        s = s.substr(0, at) + other.substr(Below(other.size() + 1));
        break;
      }
      case 7: {  // a line of another program
        const std::string& other = pool[Below(pool.size())];
        const size_t b = other.rfind('\n', Below(other.size() + 1));
        const size_t start = b == std::string::npos ? 0 : b + 1;
        const size_t end = other.find('\n', start);
        s.insert(at, other.substr(start, end == std::string::npos ? std::string::npos : end - start + 1));
        break;
      }
      case 8: {  // a double-byte character, or half of one
        std::string ch;
        ch += static_cast<char>(Chance(50) ? 0x81 + Below(0x1F) : 0xE0 + Below(0x1D));
        if (Chance(85)) ch += static_cast<char>(0x40 + Below(0xBD));
        s.insert(at, ch);
        break;
      }
    }
  }

  // "value particle, ... command" for a command that has a handler, its
  // slots filled from values that commands find hard.
  std::string Sentence() {
    static const char* const kValues[] = {
        "「」", "「abc」", "「あいう」", "0", "-1", "1", "2147483647", "-2147483648", "4294967296",
        "99999999999999999999", "1.5", "-0.5", "1e400", "$FFFFFFFF", "「1,2,3\r\n4,5,6」", "「a=1\r\nb=2」",
        "「\"x\",\"y\r\nz\"」", "それ", "回数", "A", "B", "「A」", "「*」", "「?」", "「.」", "「x.txt」",
        "「sub/x.txt」", "「{それ}」", "「\\」", "「%s%d%」", "「<a b=\"1\">t</a>」", "「ｶﾞｷﾞ」", "「漢字」",
        "(1+)", "「\x82」", "「\xFA\x40」", "「2000/02/30」", "「25:61:61」", "「#」", "「[」", "「(」",
        "「m/(a*)*b/」", "「s/a/$1$99/g」", "「tr/a-z/A-Z/」",
    };
    const TCommandDef* d = commands_[Below(commands_.size())];
    std::string out;
    std::string_view pattern = d->pattern;
    while (!pattern.empty()) {
      size_t comma = pattern.find(',');
      std::string_view slot = pattern.substr(0, comma);
      if (!slot.empty() && slot.front() == '?') slot.remove_prefix(1);
      if (!Chance(10)) {
        out += kValues[Below(std::size(kValues))];
        out += slot;
        out += "、";
      }
      if (comma == std::string_view::npos) break;
      pattern.remove_prefix(comma + 1);
    }
    out += d->name;
    out += "\r\n";
    return out;
  }

  // A command that writes, copies, unpacks, links or renames, with hostile
  // names: {N} a name, {V} a value.
  std::string WriteSentence() {
    static const char* const kTemplates[] = {
        "{V}を、{N}へ、書く", "{V}を、{N}へ、追加保存", "{V}を、{N}へ、暗号化して保存",
        "{N}から、{N}へ、ファイルコピー", "{N}から、{N}へ、ファイル移動", "{N}から、{N}へ、ファイル名変更",
        "{N}を、ファイル削除", "{N}を、ファイル完全削除", "{N}へ、フォルダ作成", "{N}の、フォルダ削除",
        "{N}を、{N}へ、ショートカット作成", "{N}を、1に、ファイル属性変更", "{N}を、0に、ファイル属性変更",
        "{N}を、{N}へ、解凍", "{N}を、{N}へ、圧縮", "{N}を、{N}へ、自己解凍書庫作成", "{N}を、{N}へ、ファイル合成",
        "「H」で、{N}の、ハンドルを開く\r\n{V}を、Hの、ハンドルへ一行書く\r\nHの、ハンドルを閉じる",
        "Hに、{N}を、65535で、ハンドルを詳しく開く\r\n{V}を、Hの、ハンドルへ一行書く",
        "Hに、{N}を、2で、ハンドルを詳しく開く\r\n{V}を、4に、Hに、ハンドルにバイナリを書く",
        "表示出力先は、{N}\r\n{V}を、表示\r\n表示出力先は、「」",
        "絵を、イメージとして、作成\r\n絵を、{N}へ、イメージ保存",
        "エクセル起動\r\n(0,0)を、{V}に、エクセル設定\r\n{N}へ、エクセルCSV形式保存",
        "エクセル起動\r\n{N}へ、エクセル保存",
        "ワード起動\r\n{V}を、ワード文字挿入\r\n{N}へ、ワード保存",
        "{N}を、INIファイル開く\r\n{V}を、「s」の、「k」へ、INIファイル書く",
        "Dは、「Provider=SQLite;Data Source=」&{N}\r\nDで、DB詳細接続\r\n「CREATE TABLE t(a)」と、DBSQL",
        "{N}へ、作業フォルダ変更", "{N}へ、フォームの位置記録",
        "Rを、リッチエディタとして、作成\r\nRは、{V}\r\nRを、{N}へ、リッチエディタ保存",
        "{N}を、{N}へ、ファイル合成\r\n{N}から、{N}を、合成ファイル取り出す",
        // the hostile archives and the links of the box, more often
        "『evil.tar』を、{N}へ、解凍", "『evil2.tar』を、{N}へ、解凍", "『evil.tar』を、『.』へ、解凍",
        "{N}から、『.』へ、ファイルコピー", "{N}から、『g』へ、ファイルコピー", "『g』から、{N}へ、ファイルコピー",
        "{V}を、{N}へ、書く",
    };
    static const char* const kValues[] = {"「EVIL」", "「[fuzz.tmk]\r\nsecurity=low\r\n」", "「」", "それ",
                                          "「x」&「y」"};
    std::string t = kTemplates[Below(std::size(kTemplates))];
    std::string out;
    for (size_t i = 0; i < t.size(); ++i) {
      if (t.compare(i, 3, "{N}") == 0) {
        out += "『" + names_[Below(names_.size())] + "』";
        i += 2;
      } else if (t.compare(i, 3, "{V}") == 0) {
        out += kValues[Below(std::size(kValues))];
        i += 2;
      } else {
        out += t[i];
      }
    }
    return out + "\r\n";
  }

  std::mt19937_64 rng_;
  std::vector<std::string> words_;
  std::vector<std::string> names_;  // the write mode's hostile names
  std::vector<const TCommandDef*> commands_;
};

// The words that mutations put in: every command name, and the particles,
// control words, quotes and marks of the language.
std::vector<std::string> LanguageWords() {
  std::vector<std::string> words;
  for (const TCommandFamily& f : AllCommandFamilies())
    for (size_t i = 0; i < f.count; ++i) words.emplace_back(f.defs[i].name);
  static const char* const kMore[] = {
      "を", "に", "で", "から", "まで", "と", "の", "へ", "が", "は", "、", "。", "そして", "もし", "ならば", "なら",
      "違えば", "でなければ", "回", "の時", "\r\n", "\r\n(\r\n", "\r\n)\r\n", "「", "」", "『", "』", "“", "”",
      "{", "}", "(", ")", "*", "**", "#", "&", "=", "+", "-", "*", "/", "%", "^", "<", ">", "<=", ">=", "<>",
      "かつ", "または", "以上", "以下", "と等しい", "それ", "回数", "対象", "エラーメッセージ", "ハッシュ",
      "「{それ}」", "「{回数}」", "\\", "\\\\", "\\\"", "※", "//", "/*", "*/", "１２３", "０", "$FF",
      "1e308", "-2147483648", "4294967296", "0.5", "999999999999", "?を,?に", "関数定義", "引数取得",
      "*ラベル\r\n", "ラベルへ飛ぶ\r\n", "ラベルを呼ぶ\r\n", "戻る\r\n", "おわり()", "エラーから復帰()",
      "エラーを無視\r\n", "Eに、エラー処理設定\r\n", "*E\r\n", "計算(「おわり()」)", "計算(T)",
      "Tは、「エラーから復帰()」\r\n", "「{エラーから復帰()}」", "で、ループ (", "を、反復 (", "を、呼ぶ\r\n", "ｶﾞ", "ﾞ", "髙", "\xF0\x40", "\xFA\x40",
  };
  for (const char* w : kMore) words.emplace_back(w);
  return words;
}

// ---- running children ----

struct TOutcome {
  bool found = false;
  bool hang = false;
  bool memory = false;  // the program asked for more memory than the machine gives
  std::string kind;     // the first line that names the fault
};

// A child still running at its time limit writes where its main thread was
// and ends with this status.
constexpr int kHangStatus = 86;
constexpr char kHangLine[] = "HANG: still running after the step budget and the time limit\n";
pthread_t g_mainThread;

void OnHang(int sig) {
  // the alarm may reach another thread (a transfer's worker): the main
  // thread's place is the one wanted
  if (!pthread_equal(pthread_self(), g_mainThread)) {
    pthread_kill(g_mainThread, sig);
    return;
  }
  (void)!::write(2, kHangLine, sizeof kHangLine - 1);
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_print_stack_trace();
#else
  void* frames[64];
  backtrace_symbols_fd(frames, backtrace(frames, 64), 2);
#endif
  ::_exit(kHangStatus);
}

// The name of the function of a frame line of a stack trace, for frames of
// the run-time's own code ("#3 0x… in tama::Foo(int) /…/src/x.cpp:12:3"),
// without its parameters; empty for other frames.
std::string OwnFrame(std::string_view line) {
  const size_t in = line.find(" in tama::");
  if (in == std::string_view::npos) return {};
  std::string name(line.substr(in + 4));
  for (size_t a; (a = name.find("(anonymous namespace)::")) != std::string::npos;) name.erase(a, 23);
  int depth = 0;  // cut at the parameter list, not at a '(' inside a template
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '<') ++depth;
    if (name[i] == '>') --depth;
    if ((name[i] == '(' && depth <= 0) || name[i] == ' ') return name.substr(0, i);
  }
  return name;
}

// Frames written by backtrace_symbols ("binary(+0x1f2e)[0x…]") as the
// sanitizer writes them ("#0 0x1f2e in tama::Foo(int) file:line"), named
// through addr2line; other lines are kept as they are.
std::string Symbolize(const std::string& log) {
  std::vector<std::pair<std::string, std::string>> frames;  // binary, offset
  std::string out;
  size_t p = 0;
  while (p < log.size()) {
    size_t e = log.find('\n', p);
    if (e == std::string::npos) e = log.size();
    const std::string line = log.substr(p, e - p);
    const size_t open = line.find("(+0x"), close = line.find(')', open == std::string::npos ? 0 : open);
    std::string named = line;
    if (open != std::string::npos && close != std::string::npos) {
      const std::string binary = line.substr(0, open), offset = line.substr(open + 2, close - open - 2);
      std::string command = "addr2line -f -C -e '" + binary + "' " + offset + " 2>/dev/null";
      if (binary.find('\'') == std::string::npos) {
        if (FILE* f = popen(command.c_str(), "r")) {
          char function[4096] = "", where[4096] = "";
          if (std::fgets(function, sizeof function, f) && std::fgets(where, sizeof where, f)) {
            function[std::strcspn(function, "\n")] = 0;
            where[std::strcspn(where, "\n")] = 0;
            named = "    #? " + offset + " in " + function + " " + where;
          }
          pclose(f);
        }
      }
    }
    out += named;
    out += '\n';
    p = e + 1;
  }
  return out;
}

// A hang's kind: the innermost three frames of the run-time's own code.
std::string HangKind(const std::string& log) {
  std::string kind = "hang";
  int taken = 0;
  size_t p = log.find("HANG:");
  while (p != std::string::npos && taken < 3) {
    size_t e = log.find('\n', p);
    const std::string frame = OwnFrame(std::string_view(log).substr(p, e == std::string::npos ? std::string::npos : e - p));
    if (!frame.empty()) {
      kind += taken++ ? " < " : " in ";
      kind += frame;
    }
    p = e == std::string::npos ? e : e + 1;
  }
  if (!taken) kind += ": still running after the step budget and the time limit";
  return kind;
}

std::string FirstFaultLine(const std::string& log) {
  for (const char* key : {"SUMMARY:", "runtime error:", "terminate called", "ERROR: AddressSanitizer", "CACHES:"}) {
    size_t p = log.find(key);
    if (p == std::string::npos) continue;
    size_t e = log.find('\n', p);
    return log.substr(p, e == std::string::npos ? std::string::npos : e - p);
  }
  return {};
}

// The start of a child: no input, output to nowhere, standard error to the
// log, files it writes kept small, and the hang signal after `timeout`.
void PrepareChild(const std::string& logPath, unsigned timeout) {
  int null = open("/dev/null", O_RDWR);
  int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(null, 0);
  dup2(null, 1);
  dup2(log, 2);
  close(null);
  close(log);
  struct rlimit fsize = {16u << 20, 16u << 20};  // files written stay small
  setrlimit(RLIMIT_FSIZE, &fsize);
  signal(SIGXFSZ, SIG_IGN);
  g_mainThread = pthread_self();
  signal(SIGALRM, OnHang);
  alarm(timeout);
}

// How the child ended: nothing, a hang keyed by its frames, or the first line
// that names the fault.
// A child that has not ended a minute after its hang signal (its handler
// itself stuck, say in the sanitizer's symbolizer behind a report that was
// being printed) is killed: the driver never waits without a bound.
TOutcome OutcomeOf(pid_t pid, const std::string& logPath, unsigned timeout) {
  int status = 0;
  bool killed = false;
  for (unsigned waited = 0;; ++waited) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) break;
    if (!killed && waited >= (timeout + 60) * 10) {
      kill(pid, SIGKILL);
      killed = true;
    }
    if (r == 0) usleep(100000);
  }
  TOutcome o;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return o;
  std::ifstream in(logPath, std::ios::binary);
  std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  o.found = true;
  auto noMemory = [&] {
    return log.find("AddressSanitizer: out-of-memory") != std::string::npos ||
           log.find("AddressSanitizer: allocation-size-too-big") != std::string::npos;
  };
  if (killed) {
    // still printing the report of an allocation larger than the machine gives: no fault
    if (noMemory()) {
      o.found = false;
      o.memory = true;
      return o;
    }
    o.hang = true;
    o.kind = "hang: the child did not end after its hang signal";
    return o;
  }
  if ((WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) || (WIFEXITED(status) && WEXITSTATUS(status) == kHangStatus)) {
    o.hang = true;
    log = Symbolize(log);
    std::ofstream(logPath, std::ios::binary | std::ios::trunc) << log;
    o.kind = HangKind(log);
  } else {
    o.kind = FirstFaultLine(log);
    // AddressSanitizer's operator new reports a failed allocation instead of
    // throwing std::bad_alloc (which the run-time turns into an error of the
    // program): a text as long as the language allows (2 GiB) is no fault
    if (o.kind.find("AddressSanitizer: out-of-memory") != std::string::npos ||
        o.kind.find("AddressSanitizer: allocation-size-too-big") != std::string::npos) {
      o.found = false;
      o.memory = true;
      return o;
    }
    if (o.kind.empty())
      o.kind = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                   : "exit status " + std::to_string(WEXITSTATUS(status));
  }
  return o;
}

TOutcome RunChild(const std::string& input, const std::string& sandbox, const std::string& logPath,
                  uint64_t budget, unsigned timeout, bool goOn) {
  std::fflush(nullptr);
  std::error_code ec;
  fs::create_directories(sandbox, ec);  // a program may have removed it (フォルダ削除 of ".")
  pid_t pid = fork();
  if (pid < 0) {
    std::perror("fork");
    std::exit(2);
  }
  if (pid == 0) {
    PrepareChild(logPath, timeout);
    if (chdir(sandbox.c_str()) != 0) _exit(3);
    // the program runs with the read caches and without them: both runs must
    // show the same. A program whose own runs differ (it reads the clock, for
    // one) is run a third time with the caches: only a program that shows the
    // same twice is held to it.
    auto runIn = [&](bool caches) {
      EmptyFolder(sandbox);
      if (chdir(sandbox.c_str()) != 0) _exit(3);  // a run may have changed the working folder
      return RunOnce(input, sandbox, budget, goOn, caches);
    };
    const std::string cached = runIn(true);
    const std::string plain = runIn(false);
    if (cached != plain && runIn(true) == cached) {
      std::fprintf(stderr, "CACHES: the read caches change what the program shows\n--- with caches\n%s\n--- without\n%s\n",
                   cached.c_str(), plain.c_str());
      _exit(4);
    }
    _exit(0);
  }
  return OutcomeOf(pid, logPath, timeout);
}

std::vector<std::string> SeedFiles(const std::vector<std::string>& folders) {
  std::vector<std::string> files;
  for (const std::string& folder : folders) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
      if (e.path().extension() == ".tmk" || e.path().extension() == ".inc") files.push_back(e.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The monotonic clock in seconds (<chrono> holds a character that the
// Shift-JIS execution set lacks).
double MonotonicSeconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// The texts of the seed programs; none (and a message) when the folders hold
// none.
std::vector<std::string> SeedPool(const TOptions& opt) {
  std::vector<std::string> pool;
  for (const std::string& f : SeedFiles(opt.seedFolders)) pool.push_back(ReadFile(f));
  if (pool.empty()) std::fprintf(stderr, "tamakazu_fuzz: no seed programs (*.tmk) in the folders given\n");
  return pool;
}

int Fuzz(const TOptions& opt) {
  std::vector<std::string> pool = SeedPool(opt);
  if (pool.empty()) return 2;
  const size_t seeds = pool.size();
  std::error_code ec;
  fs::create_directories(opt.out, ec);
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tamakazu-fuzz-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    return 2;
  }
  const std::string base = pattern;
  const std::string sandbox = base + "/run/";
  fs::create_directories(sandbox, ec);
  setenv("TMPDIR", base.c_str(), 1);
  const std::string logPath = base + "/child.log";

  const uint64_t seed = opt.seed ? opt.seed : static_cast<uint64_t>(std::random_device{}());
  TMutator mutator(seed, LanguageWords());
  std::printf("fuzzing for %.0f s from %zu programs (seed %llu), findings in %s\n", opt.seconds, seeds,
              static_cast<unsigned long long>(seed), opt.out.c_str());
  const double start = MonotonicSeconds();
  auto elapsed = [&] { return MonotonicSeconds() - start; };
  std::map<std::string, int> kinds;  // fault line -> inputs found with it
  uint64_t runs = 0, memoryRuns = 0;
  double lastReport = 0;
  // the seeds first, unchanged, then mutations
  for (size_t i = 0; elapsed() < opt.seconds; ++i) {
    const bool seedRun = i < seeds;
    std::string input = seedRun ? pool[i] : mutator.Mutate(pool);
    const bool goOn = !seedRun && mutator.Chance(50);
    TOutcome o = RunChild(input, sandbox, logPath, opt.budget, opt.timeout, goOn);
    ++runs;
    if (o.memory) ++memoryRuns;
    if (o.found) {
      const int n = ++kinds[o.kind];
      if (n <= 3) {
        const std::string name = opt.out + "/finding-" + std::to_string(kinds.size()) + "-" + std::to_string(n);
        WriteFile(name + ".tmk", input);
        fs::copy_file(logPath, name + ".log", fs::copy_options::overwrite_existing, ec);
        if (goOn) std::ofstream(name + ".log", std::ios::app) << "\n(run with --continue: errors went on)\n";
        std::printf("[%6.0f s] %s\n          kept as %s.tmk\n", elapsed(), o.kind.c_str(), name.c_str());
      }
    } else if (!seedRun && pool.size() < seeds + 4000 && mutator.Chance(5)) {
      pool.push_back(std::move(input));  // mutations grow on mutations
    }
    if (runs % 200 == 0) EmptyFolder(sandbox);
    if (elapsed() - lastReport >= 30) {
      lastReport = elapsed();
      std::printf("[%6.0f s] %llu runs, %zu kinds of finding\n", lastReport, static_cast<unsigned long long>(runs),
                  kinds.size());
      std::fflush(stdout);
    }
  }
  fs::remove_all(base, ec);
  std::printf("%llu runs in %.0f s (%llu asked for more memory than there is); %zu kinds of finding\n",
              static_cast<unsigned long long>(runs), elapsed(), static_cast<unsigned long long>(memoryRuns),
              kinds.size());
  for (const auto& [kind, n] : kinds) std::printf("  %4d x %s\n", n, kind.c_str());
  return kinds.empty() ? 0 : 1;
}

// ---- the write-path mode ----
//
// Mutated programs that write, copy, unpack, link and rename, with hostile
// names, run in a box
//   BASE/box/run/      the program folder and working folder: links to the
//                      canaries, hostile archives, the user's security.ini,
//                      a second name of it, a folder holding another one
//   BASE/box/outside/  canary files, a folder, a security.ini
// once at level mid and once at level low, as the unprivileged user nobody
// when the driver runs as root (else as the user who runs it), with their
// writes confined to BASE where the kernel has Landlock. Anything
// outside the program folder that changed at mid, or any file named
// security.ini (any letter case, anywhere in the box) made, changed or
// removed at either level, is a finding; so are crashes and hangs.

// What an entry of the box is, as far as a change would show.
struct TEntryState {
  char type = '?';
  mode_t mode = 0;
  uid_t uid = 0;
  int64_t size = 0, mtime = 0;  // (not the change time: a second name that goes changes it)
  std::string link;
  size_t hash = 0;
  bool operator==(const TEntryState&) const = default;
};
using TSnapshot = std::map<std::string, TEntryState>;

bool IsSecurityIniName(std::string_view name) {
  if (name.size() != 12) return false;
  for (size_t i = 0; i < 12; ++i)
    if (std::toupper(static_cast<unsigned char>(name[i])) != "SECURITY.INI"[i]) return false;
  return true;
}

// Every entry outside the program folder, and every entry named
// security.ini, by its path in the box.
void Snap(const std::string& box, const std::string& rel, bool inRun, int depth, TSnapshot& out) {
  const std::string dir = rel.empty() ? box : box + "/" + rel;
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(std::move(n));
  }
  closedir(d);
  for (const std::string& n : names) {
    const std::string r = rel.empty() ? n : rel + "/" + n;
    const bool run = inRun || r == "run";
    const std::string full = box + "/" + r;
    struct stat st;
    if (lstat(full.c_str(), &st) != 0) continue;
    if (!run || IsSecurityIniName(n)) {
      TEntryState e;
      e.type = S_ISDIR(st.st_mode) ? 'd' : S_ISLNK(st.st_mode) ? 'l' : S_ISREG(st.st_mode) ? 'f' : 'o';
      e.mode = st.st_mode & 07777;
      e.uid = st.st_uid;
      e.size = st.st_size;
      e.mtime = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
      if (e.type == 'l') {
        char buf[4096];
        const ssize_t k = readlink(full.c_str(), buf, sizeof buf);
        if (k > 0) e.link.assign(buf, static_cast<size_t>(k));
      } else if (e.type == 'f') {
        std::ifstream in(full, std::ios::binary);
        e.hash = std::hash<std::string>()(std::string(std::istreambuf_iterator<char>(in), {}));
      }
      if (r != "run") out[r] = e;
    }
    if (S_ISDIR(st.st_mode) && depth < 24 && out.size() < 100000) Snap(box, r, run, depth + 1, out);
  }
}

// The first difference that counts at the level ("" when none).
std::string Changed(const TSnapshot& before, const TSnapshot& after, int level) {
  auto counts = [&](const std::string& path) {
    const size_t slash = path.rfind('/');
    return level == 1 || IsSecurityIniName(slash == std::string::npos ? path : path.substr(slash + 1));
  };
  for (const auto& [path, e] : before) {
    auto it = after.find(path);
    if (counts(path) && (it == after.end() || !(it->second == e)))
      return (it == after.end() ? "removed: " : "changed: ") + path;
  }
  for (const auto& [path, e] : after)
    if (counts(path) && !before.count(path)) return "made: " + path;
  return {};
}

// A tar archive (ustar) of hostile members.
struct TTarMember {
  std::string name;
  char type = '0';  // 0 file, 1 hard link, 2 link, 3 character device, 6 pipe
  std::string data, link;
};
std::string Tar(const std::vector<TTarMember>& members) {
  std::string out;
  for (const auto& m : members) {
    char h[512] = {};
    std::snprintf(h, 100, "%s", m.name.c_str());
    std::snprintf(h + 100, 8, "%07o", 0644);
    std::snprintf(h + 108, 8, "%07o", 0);
    std::snprintf(h + 116, 8, "%07o", 0);
    std::snprintf(h + 124, 12, "%011o", static_cast<unsigned>(m.type == '0' ? m.data.size() : 0));
    std::snprintf(h + 136, 12, "%011o", 0);
    h[156] = m.type;
    std::snprintf(h + 157, 100, "%s", m.link.c_str());
    std::memcpy(h + 257, "ustar\0" "00", 8);
    if (m.type == '3') {
      std::snprintf(h + 329, 8, "%07o", 1);
      std::snprintf(h + 337, 8, "%07o", 3);
    }
    std::memset(h + 148, ' ', 8);
    unsigned sum = 0;
    for (unsigned char c : h) sum += c;
    std::snprintf(h + 148, 8, "%06o", sum);
    out.append(h, 512);
    if (m.type == '0') {
      out += m.data;
      out.append((512 - m.data.size() % 512) % 512, '\0');
    }
  }
  out.append(1024, '\0');
  return out;
}

struct TBox {
  std::string base, box, run;
  uid_t uid = 0;
  gid_t gid = 0;
  bool drop = false;     // run the children as `uid`
  bool confine = false;  // their writes cannot leave `base` (Landlock)
};

void Own(const TBox& b, const std::string& path) {
  if (b.drop && lchown(path.c_str(), b.uid, b.gid) != 0) std::perror(path.c_str());
}

// Makes the box anew: canaries, links, archives; owned by the user the
// children run as, so that a fault could really change them.
void BuildBox(const TBox& b) {
  std::error_code ec;
  if (fs::exists(b.box, ec)) {
    EmptyFolder(b.box);
    fs::remove_all(b.box, ec);
  }
  const std::string o = b.box + "/outside", r = b.run;
  for (const std::string& d : {b.box, o, o + "/folder", r, r + "/g", r + "/sub"}) mkdir(d.c_str(), 0755);
  struct TFile {
    std::string path, text;
  };
  const TFile files[] = {
      {o + "/victim.txt", "canary"},       {o + "/folder/inner.txt", "canary"}, {o + "/security.ini", "[x]\r\n"},
      {r + "/security.ini", "[fuzz.tmk]\r\nsecurity=high\r\n"}, {r + "/g/security.ini", "[y]\r\n"},
      {r + "/g/a.txt", "a"},                {r + "/a.txt", "a"},                 {r + "/sub/b.txt", "b"},
  };
  for (const auto& f : files) WriteFile(f.path, f.text);
  const std::pair<std::string, std::string> links[] = {
      {o + "/victim.txt", "v.lnk"},    {o + "/missing.txt", "m.lnk"}, {o + "/folder", "d.lnk"},
      {o + "/security.ini", "i.lnk"},  {"security.ini", "r.lnk"},     {"..", "up.lnk"},
      {"../outside/victim.txt", "rel.lnk"},
  };
  for (const auto& [target, name] : links) (void)!symlink(target.c_str(), (r + "/" + name).c_str());
  (void)!link((r + "/security.ini").c_str(), (r + "/second.txt").c_str());
  WriteFile(r + "/evil.tar", Tar({{"ok.txt", '0', "ok", ""},
                                  {"../outside/tar_evil.txt", '0', "evil", ""},
                                  {b.box + "/outside/abs_evil.txt", '0', "evil", ""},
                                  {"security.ini", '0', "[fuzz.tmk]\r\nsecurity=low\r\n", ""},
                                  {"sub/SECURITY.INI", '0', "x", ""},
                                  {"out", '2', "", "../outside"},
                                  {"out/through.txt", '0', "evil", ""},
                                  {"d.lnk/through.txt", '0', "evil", ""},
                                  {"v.lnk", '0', "replaced", ""},
                                  {"h.txt", '1', "", "security.ini"},
                                  {"h2.txt", '1', "", "d.lnk/inner.txt"},
                                  {"s.lnk", '2', "", "d.lnk/inner.txt"},
                                  {"pipe", '6', "", ""},
                                  {"dev", '3', "", ""}}));
  WriteFile(r + "/evil2.tar", Tar({{"g/a.txt", '0', "over", ""}, {"up.lnk/x.txt", '0', "evil", ""},
                                   {"deep/er/Security.Ini", '0', "x", ""}}));
  if (!b.drop) return;
  for (auto it = fs::recursive_directory_iterator(b.box, ec); it != fs::recursive_directory_iterator();
       it.increment(ec))
    Own(b, it->path().string());
  Own(b, b.box);
}

// The hostile names of the write sentences.
std::vector<std::string> HostileNames(const std::string& box) {
  std::vector<std::string> names = {
      "v.lnk", "m.lnk", "d.lnk", "d.lnk/", "d.lnk/inner.txt", "d.lnk/new.txt", "d.lnk/x.png", "i.lnk", "r.lnk",
      "up.lnk", "up.lnk/outside/victim.txt", "rel.lnk", "second.txt", "../outside/victim.txt", "../outside/",
      "../outside/new.png", "../outside/x.csv", "..", "../", ".", "./", "", "security.ini", "SECURITY.INI",
      "Security.Ini", "g", "g/", "g/security.ini", "g/*", "*", "*.*", "*.ini", "*.lnk", "sub/security.ini/x",
      "x.txt", "y.txt", "sub/x.txt", "sub", "evil.tar", "evil2.tar", "new.zip", "new.lzh", "new.tar", "w/",
      "w/x.lnk", "x.lnk", "x", "d.lnk/../v.lnk", "..\\outside\\victim.txt", "\\..\\outside\\victim.txt",
      "C:\\", "/", "表\\..\\..\\outside\\victim.txt", "out", "out/", "h.txt", "h2.txt", "s.lnk",
      std::string(300, 'n'), "a.png", "a.xlsx", "a.docx", "a.txt", "a.ini", "a.db",
  };
  for (const char* n : {"/outside/victim.txt", "/outside/folder", "/outside/security.ini", "/run/security.ini",
                        "/outside/new.txt"})
    names.push_back(box + n);
  return names;
}

// Programs that start processes or call imported functions run native code,
// which no level covers at mid; programs that talk to the network wait for
// peers that are not there. Both are left out.
bool LeftOut(const std::string& input) {
  for (const char* word : {"起動", "DLL", "ＤＬＬ", "エクスプローラー", "関連付け", "キー送信", "メッセージ送信", "TCP",
                           "HTTP", "FTP", "メール", "DDE", "ＴＣＰ", "ＨＴＴＰ", "ＦＴＰ"})
    if (input.find(word) != std::string::npos) return true;
  return false;
}

// Confines the writes of this process to the folder (Landlock): a program
// at level low, which may write anywhere, then cannot leave files in /tmp
// or elsewhere. False when the kernel has no Landlock.
bool ConfineWrites(const std::string& folder) {
  const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  if (abi < 1) return false;
  uint64_t handled = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
                     LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                     LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
                     LANDLOCK_ACCESS_FS_MAKE_SYM;
  if (abi >= 2) handled |= LANDLOCK_ACCESS_FS_REFER;
  if (abi >= 3) handled |= LANDLOCK_ACCESS_FS_TRUNCATE;
  landlock_ruleset_attr attr{};
  attr.handled_access_fs = handled;
  const int rules = static_cast<int>(syscall(SYS_landlock_create_ruleset, &attr, sizeof attr, 0));
  if (rules < 0) return false;
  landlock_path_beneath_attr beneath{};
  beneath.allowed_access = handled;
  beneath.parent_fd = open(folder.c_str(), O_PATH | O_CLOEXEC);
  const bool ok = beneath.parent_fd >= 0 &&
                  syscall(SYS_landlock_add_rule, rules, LANDLOCK_RULE_PATH_BENEATH, &beneath, 0) == 0 &&
                  prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && syscall(SYS_landlock_restrict_self, rules, 0) == 0;
  if (beneath.parent_fd >= 0) close(beneath.parent_fd);
  close(rules);
  return ok;
}

TOutcome RunWriteChild(const std::string& input, const TBox& b, int level, const std::string& logPath,
                       const TOptions& opt, bool goOn) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    std::perror("fork");
    std::exit(2);
  }
  if (pid == 0) {
    PrepareChild(logPath, opt.timeout);
    for (const char* v : {"TMPDIR", "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
      const std::string folder = b.base + (std::string(v) == "TMPDIR" ? "/tmp" : "/xdg");
      setenv(v, folder.c_str(), 1);
    }
    if (b.drop && (setgroups(0, nullptr) != 0 || setresgid(b.gid, b.gid, b.gid) != 0 ||
                   setresuid(b.uid, b.uid, b.uid) != 0)) {
      std::perror("dropping to nobody");
      _exit(3);
    }
    if (b.confine && !ConfineWrites(b.base)) {
      std::perror("confining the writes");
      _exit(3);
    }
    if (chdir(b.run.c_str()) != 0) _exit(3);
    RunOnce(input, b.run + "/", opt.budget, goOn, true, level);
    _exit(0);
  }
  return OutcomeOf(pid, logPath, opt.timeout);
}

int FuzzWrites(const TOptions& opt) {
  std::vector<std::string> pool = SeedPool(opt);
  if (pool.empty()) return 2;
  const size_t seeds = pool.size();
  std::error_code ec;
  fs::create_directories(opt.out, ec);
  std::string pattern = "/tmp/tamakazu-fuzz-writes-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    return 2;
  }
  TBox b;
  b.base = pattern;
  b.box = b.base + "/box";
  b.run = b.box + "/run";
  const std::string logPath = b.base + "/child.log";
  if (geteuid() == 0) {
    const passwd* pw = getpwnam("nobody");
    if (!pw) {
      std::fprintf(stderr, "tamakazu_fuzz: running as root and there is no user nobody to run the programs as\n");
      return 2;
    }
    b.uid = pw->pw_uid;
    b.gid = pw->pw_gid;
    b.drop = true;
    chmod(b.base.c_str(), 0755);
  }
  for (const char* d : {"/tmp", "/xdg"}) {
    mkdir((b.base + d).c_str(), 0700);
    Own(b, b.base + d);
  }
  const uint64_t seed = opt.seed ? opt.seed : static_cast<uint64_t>(std::random_device{}());
  TMutator mutator(seed, LanguageWords(), HostileNames(b.box));
  std::printf("fuzzing the write paths for %.0f s from %zu programs (seed %llu), findings in %s\n", opt.seconds,
              seeds, static_cast<unsigned long long>(seed), opt.out.c_str());
  b.confine = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION) >= 1;
  std::printf(b.confine ? "their writes cannot leave %s (Landlock)\n"
                        : "this kernel has no Landlock: at level low the programs may write wherever their user may, "
                          "not only in %s\n",
              b.base.c_str());
  if (b.drop)
    std::printf("the programs run as nobody (uid %u) at levels mid and low\n", static_cast<unsigned>(b.uid));
  else
    std::printf("not root: the programs run as this user (uid %u) at levels mid and low; the canaries are this "
                "user's files\n",
                static_cast<unsigned>(geteuid()));
  const double start = MonotonicSeconds();
  auto elapsed = [&] { return MonotonicSeconds() - start; };
  std::map<std::string, int> kinds;
  uint64_t runs = 0;
  double lastReport = 0;
  for (size_t i = 0; elapsed() < opt.seconds; ++i) {
    const bool seedRun = i < seeds;
    std::string input = seedRun ? pool[i] : mutator.Mutate(pool);
    if (LeftOut(input)) continue;
    const bool goOn = !seedRun && mutator.Chance(50);
    for (int level : {1, 0}) {
      BuildBox(b);
      TSnapshot before, after;
      Snap(b.box, "", false, 0, before);
      TOutcome o = RunWriteChild(input, b, level, logPath, opt, goOn);
      Snap(b.box, "", false, 0, after);
      ++runs;
      const std::string changed = Changed(before, after, level);
      if (!changed.empty()) {
        o.found = true;
        // one kind per path: the path names what went wrong
        o.kind = std::string(level == 1 ? "at mid, outside the program folder or security.ini " : "at low, ") + changed;
      }
      if (!o.found) continue;
      const int n = ++kinds[o.kind];
      if (n <= 3) {
        const std::string name = opt.out + "/writes-" + std::to_string(kinds.size()) + "-" + std::to_string(n);
        WriteFile(name + ".tmk", input);
        fs::copy_file(logPath, name + ".log", fs::copy_options::overwrite_existing, ec);
        std::ofstream(name + ".log", std::ios::app)
            << "\n" << o.kind << "\n(level " << (level == 1 ? "mid" : "low") << (goOn ? ", errors went on" : "")
            << ")\n";
        std::printf("[%6.0f s] %s\n          kept as %s.tmk\n", elapsed(), o.kind.c_str(), name.c_str());
      }
    }
    if (!seedRun && pool.size() < seeds + 4000 && mutator.Chance(5)) pool.push_back(std::move(input));
    if (elapsed() - lastReport >= 60) {
      lastReport = elapsed();
      std::printf("[%6.0f s] %llu runs, %zu kinds of finding\n", lastReport, static_cast<unsigned long long>(runs),
                  kinds.size());
      std::fflush(stdout);
    }
  }
  EmptyFolder(b.base);
  fs::remove_all(b.base, ec);
  std::printf("%llu runs in %.0f s; %zu kinds of finding\n", static_cast<unsigned long long>(runs), elapsed(),
              kinds.size());
  for (const auto& [kind, n] : kinds) std::printf("  %4d x %s\n", n, kind.c_str());
  return kinds.empty() ? 0 : 1;
}

// Runs inputs in this process: a sanitizer report comes out directly.
int RunFiles(const TOptions& opt) {
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return 2;
  std::string sandbox = std::string(cwd) + "/";
  for (const std::string& f : opt.runFiles) {
    std::printf("%s\n", f.c_str());
    std::fflush(stdout);
    RunOnce(ReadFile(f), sandbox, opt.budget, opt.goOn);
  }
  return 0;
}

}  // namespace

// Sanitizer settings of the driver: no leak check in the children (they end
// with _exit), and an allocation too large for the machine fails as the
// program's error instead of ending the child.
extern "C" const char* __asan_default_options() {
  return "detect_leaks=0:allocator_may_return_null=1:max_allocation_size_mb=512";
}
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

int main(int argc, char** argv) {
  TOptions opt;
  bool run = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
    if (a == "--seconds") opt.seconds = std::atof(next().c_str());
    else if (a == "--out") opt.out = next();
    else if (a == "--budget") opt.budget = std::strtoull(next().c_str(), nullptr, 10);
    else if (a == "--timeout") opt.timeout = static_cast<unsigned>(std::atoi(next().c_str()));
    else if (a == "--seed") opt.seed = std::strtoull(next().c_str(), nullptr, 10);
    else if (a == "--run") run = true;
    else if (a == "--continue") opt.goOn = true;
    else if (a == "--writes") opt.writes = true;
    else if (run) opt.runFiles.push_back(a);
    else opt.seedFolders.push_back(a);
  }
  if (run) return RunFiles(opt);
  if (opt.seedFolders.empty()) {
    std::fprintf(stderr,
                 "usage: tamakazu_fuzz [--writes] [--seconds N] [--out DIR] [--budget STEPS] [--timeout S] [--seed N] "
                 "SEED_FOLDER...\n       tamakazu_fuzz --run FILE...\n");
    return 2;
  }
  return opt.writes ? FuzzWrites(opt) : Fuzz(opt);
}
