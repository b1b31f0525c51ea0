// The debug dialog without a window: the report and the choice.
#include "gui/debug.h"

#include <unistd.h>

#include <cstdio>
#include <iterator>

#include "gui/model.h"
#include "gui/scripted_user.h"
#include "sjis/convert.h"

namespace tama::gui {

namespace {

// An integer as the level field reads it: -1 for a text that is not one.
int32_t LevelOf(const std::string& text) {
  // An empty text is not a number, so it gives -1 like any other text that fails to read.
  if (text.empty()) return -1;
  size_t i = 0;
  bool neg = false;
  if (text[0] == '-' || text[0] == '+') {
    neg = text[0] == '-';
    i = 1;
  }
  // A lone sign with no digits after it is rejected, so "-" and "+" both give -1.
  if (i >= text.size()) return -1;
  int64_t n = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    n = n * 10 + (text[i] - '0');
    // The bound is checked after each digit, so the magnitude stays within 2147483647 and the cast
    // below cannot overflow. "2147483648" and "-2147483648" both give -1.
    if (n > 0x7fffffff) return -1;
  }
  return static_cast<int32_t>(neg ? -n : n);
}

// Converts Shift-JIS to UTF-8 and folds CR LF and a lone CR into LF, so "a\r\nb\rc" becomes
// "a\nb\nc". A bare LF passes through unchanged.
std::string ToUtf8Lines(std::string_view sjisText) {
  std::string u = sjis::SjisToUtf8(sjisText);
  std::string out;
  for (size_t i = 0; i < u.size(); ++i) {
    if (u[i] == '\r') {
      out += '\n';
      if (i + 1 < u.size() && u[i + 1] == '\n') ++i;
    } else {
      out += u[i];
    }
  }
  return out;
}

// The indent goes after every LF, so the later lines of a multi-line value line up under the
// first. A trailing LF leaves the indent at the very end.
std::string Indented(const std::string& utf8, const char* indent) {
  std::string out;
  for (char c : utf8) {
    out += c;
    if (c == '\n') out += indent;
  }
  return out;
}

}  // namespace

// Gives false when there is no script. Otherwise the scripted user decides whether it answers and
// fills `choice`.
bool ScriptedDebugChoice(TTamaBase& t, TDebugChoice& choice) {
  TScriptedUser* user = Gui(t).script.get();
  return user && user->AnswerDebug(t, choice);
}

namespace {

TDebugChoice TerminalChoice() {
  // Without a terminal there is nobody to ask, so the dialog closes without reading anything.
  if (!isatty(STDIN_FILENO)) return TDebugChoice::kClose;
  std::fprintf(stderr, "%s", ToUtf8Lines("[c 連続実行 / s 一行毎に実行 / q 実行中断] > ").c_str());
  std::fflush(stderr);
  std::string line;
  int c;
  while ((c = std::fgetc(stdin)) != EOF && c != '\n') line += static_cast<char>(c);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  // Only the exact letters c, s and q pick an action once trailing CR and blanks are trimmed. Any
  // other line, an empty one or end of input closes the dialog.
  if (line == "c") return TDebugChoice::kContinue;
  if (line == "s") return TDebugChoice::kStep;
  if (line == "q") return TDebugChoice::kStop;
  return TDebugChoice::kClose;
}

// Gives the interpreter's hook a plain function that opens the dialog and passes its stop result
// back.
bool HookEntry(TTamaBase& t) { return ShowDebugDialog(t); }

}  // namespace

// The names of the run-control frame kinds, by the kind's number.
constexpr const char* kFrameKindNames[] = {"もし、ならば", "もし、違えば", "繰り返す", "回",    "呼ぶ",
                                           "イベント",     "反復",         "不明",     "条件分岐"};

std::string FrameKindName(int kind) {
  // A kind that is negative or past the end of the name table reads as the catch-all name instead
  // of indexing out of range.
  if (kind < 0 || kind >= static_cast<int>(std::size(kFrameKindNames))) return "その他";
  return kFrameKindNames[kind];
}

std::vector<TDebugVariable> ListVariables(TTamaBase& t, const TDebugFilter& filter) {
  std::vector<TDebugVariable> out;
  // An empty level field turns level filtering off. A level text that is not an integer reads as
  // -1.
  const bool levelOn = !filter.level.empty();
  const int32_t level = levelOn ? LevelOf(filter.level) : 0;
  t.words.ForEach([&](const THashNode& n) {
    // Only variables, objects and hashes are listed. Every other word kind is skipped.
    if (n.Kind != wkVariable && n.Kind != wkObject && n.Kind != wkHash) return;
    // With the level filter on, a word whose Id is below the level is hidden. それ is kept whatever
    // its Id.
    if (levelOn && n.Name != "それ" && n.Id < level) return;
    if (!filter.showObjects && n.Kind == wkObject) return;
    TDebugVariable v;
    v.name = n.Name;
    // A hash that has a dictionary shows the dictionary's dumped text in place of the plain value.
    v.value = n.Kind == wkHash && n.Dict ? n.Dict->DumpText() : n.Value();
    v.tag = n.Tag;
    v.level = n.Id;
    out.push_back(std::move(v));
  });
  return out;
}

TDebugReport MakeReport(TTamaBase& t, const TDebugFilter& filter) {
  TDebugReport r;
  // The row is one less than t.currentRow. It is also the number of line breaks skipped below to
  // find the shown line.
  r.row = t.currentRow - 1;
  for (int32_t i = 0; i < t.frames.FrameCount(); ++i)
    r.frames.push_back(std::to_string(i + 1) + ":" + FrameKindName(t.frames.At(static_cast<size_t>(i)).kind));
  r.variables = ListVariables(t, filter);
  r.source = "0:" + t.sourceText;
  // the memo line with index `row`: every line after the first begins with its
  // row prefix, so the line is found by counting line breaks
  size_t at = 0;
  for (int i = 0; i < r.row && at != std::string::npos; ++i) {
    at = t.sourceText.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  // A negative row, or a source with fewer line breaks than the row, leaves the line empty.
  if (r.row >= 0 && at != std::string::npos) {
    // The line stops at its first CR or LF. For example, row 2 of "a\nb\r\nc" skips two LFs and
    // gives "c".
    size_t end = t.sourceText.find_first_of("\r\n", at);
    r.line = t.sourceText.substr(at, end == std::string::npos ? std::string::npos : end - at);
  }
  return r;
}

std::string ReportText(const TDebugReport& r) {
  // Every Shift-JIS piece goes through ToUtf8Lines, so its line breaks come out as LF on standard
  // error.
  std::string out = ToUtf8Lines("デバッグダイアログ\r\n現在の実行行:" + std::to_string(r.row) + "\r\n");
  // The current line is printed only when MakeReport found one.
  if (!r.line.empty()) out += "  " + std::to_string(r.row) + ":" + ToUtf8Lines(r.line) + "\n";
  out += ToUtf8Lines("実行制御：");
  for (size_t i = 0; i < r.frames.size(); ++i) out += (i ? " " : "") + ToUtf8Lines(r.frames[i]);
  out += "\n" + ToUtf8Lines("変数") + "\n";
  for (const TDebugVariable& v : r.variables) {
    out += "  " + ToUtf8Lines(v.name) + "=" + Indented(ToUtf8Lines(v.value), "    ");
    out += " (" + ToUtf8Lines(v.tag) + ", " + std::to_string(v.level) + ")\n";
  }
  return out;
}

TDebugState& Debug(TTamaBase& t) {
  TGuiState& g = Gui(t);
  // The debug state is made on first use and kept in the GUI state, so the filter and the window
  // hook last between dialogs.
  if (!g.debug) g.debug = std::make_shared<TDebugState>();
  return *g.debug;
}

bool ShowDebugDialog(TTamaBase& t) {
  TDebugState& d = Debug(t);
  // While a dialog is open, a second call returns false at once without writing a report.
  if (d.open) return false;
  d.open = true;
  // The destructor clears the open flag on every way out, including the early return for kStop and
  // any exception from the view.
  struct TClose {
    TDebugState& d;
    ~TClose() { d.open = false; }
  } closing{d};
  TDebugReport report;
  try {
    report = MakeReport(t, d.filter);
  } catch (const std::exception&) {
    // the dialog shows what was filled
  }
  // the report reaches standard error with the window too, so that a run
  // with scripted events writes the same in both modes
  std::fflush(stdout);
  std::fputs(ReportText(report).c_str(), stderr);
  std::fflush(stderr);
  TDebugChoice choice = TDebugChoice::kClose;
  // `choice` stays kClose unless the scripted user answers.
  const bool scripted = ScriptedDebugChoice(t, choice);
  if (d.windowView) {
    TDebugChoice shown = choice;
    // The window view gets the scripted choice, or null when it must ask the user itself. When it
    // returns true, its shown choice is used. Otherwise, without a script, the terminal is asked.
    if (d.windowView(t, report, scripted ? &choice : nullptr, shown)) choice = shown;
    else if (!scripted) choice = TerminalChoice();
  } else if (!scripted) {
    choice = TerminalChoice();
  }
  switch (choice) {
    // Continue clears t.lineStop, and Step sets it.
    case TDebugChoice::kContinue: t.lineStop = false; break;
    case TDebugChoice::kStep: t.lineStop = true; break;
    // Only kStop makes the call return true.
    case TDebugChoice::kStop: return true;
    case TDebugChoice::kClose: break;
  }
  return false;
}

void InstallDebugHook(TTamaBase& t) { t.debugDialog = HookEntry; }

}  // namespace tama::gui
