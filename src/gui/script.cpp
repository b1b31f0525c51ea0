// Scripted user events: the reader of the steps, the steps as a table of
// verbs, and the user who plays them.
#include "gui/script.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "gui/kinds.h"
#include "gui/mainwindow.h"
#include "gui/objects.h"
#include "gui/pictures.h"
#include "gui/properties.h"
#include "gui/user.h"
#include "gui/widgets.h"
#include "sjis/convert.h"
#include "sjis/sjis.h"
#include "support/json.h"
#include "support/number.h"

namespace tama::gui {

namespace {

// Splits a line into tokens: blanks separate them, "…" quotes one (\" \\ \t
// and \n, which stands for a line break, inside).
bool Tokenize(std::string_view line, std::vector<std::string>& out, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string token;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\' && i < line.size()) {
          char e = line[i++];
          switch (e) {
            case 'n': token += "\n"; break;
            case 't': token += '\t'; break;
            default: token += e; break;
          }
          continue;
        }
        token += c;
      }
      if (!closed) {
        error = "unclosed quote";
        return false;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') token += line[i++];
    }
    out.push_back(std::move(token));
  }
  return true;
}

std::string ToSjis(std::string_view utf8) {
  std::string out;
  return sjis::Utf8ToSjis(utf8, out) ? out : sjis::Utf8ToSjisLossy(utf8);
}

// A line break of the script as the program's texts hold it.
std::string WithCrLf(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

bool ReadInt(std::string_view s, int& out) {
  if (s.empty()) return false;
  size_t i = 0;
  bool neg = false;
  if (s[0] == '-' || s[0] == '+') {
    neg = s[0] == '-';
    i = 1;
  }
  if (i >= s.size()) return false;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
    if (v > 2147483647) return false;
  }
  out = static_cast<int>(neg ? -v : v);
  return true;
}

struct TKeyName {
  const char* name;
  int code;
};
const TKeyName kKeys[] = {
    {"BACKSPACE", 8}, {"BS", 8},         {"TAB", 9},       {"ENTER", 13},   {"RETURN", 13},  {"SHIFT", 16},
    {"CTRL", 17},     {"CONTROL", 17},   {"ALT", 18},      {"PAUSE", 19},   {"ESC", 27},     {"ESCAPE", 27},
    {"SPACE", 32},    {"PAGEUP", 33},    {"PGUP", 33},     {"PAGEDOWN", 34}, {"PGDN", 34},   {"END", 35},
    {"HOME", 36},     {"LEFT", 37},      {"UP", 38},       {"RIGHT", 39},   {"DOWN", 40},    {"INSERT", 45},
    {"INS", 45},      {"DELETE", 46},    {"DEL", 46},
};

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The modifier bits of a list such as "Shift,Ctrl" (also "+" or "|" between).
unsigned ModifierBits(std::string_view list) {
  static const char* const kNames[] = {"SHIFT", "ALT", "CTRL", "LEFT", "RIGHT", "MIDDLE", "DOUBLE"};
  static const unsigned kBits[] = {kModShift, kModAlt, kModCtrl, kModLeft, kModRight, kModMiddle, kModDouble};
  std::string all = "," + Upper(list) + ",";
  for (char& c : all)
    if (c == '+' || c == '|') c = ',';
  unsigned bits = 0;
  for (size_t k = 0; k < std::size(kNames); ++k)
    if (all.find(std::string(",") + kNames[k] + ",") != std::string::npos) bits |= kBits[k];
  if (all.find(",CONTROL,") != std::string::npos) bits |= kModCtrl;
  return bits;
}



std::string JsonString(std::string_view sjisText) {
  std::string out;
  json::DumpString(sjis::SjisToUtf8(sjisText), out);
  return out;
}

// A text as a step writes it, quoted: \\, \", \t and \n for a line break
// (CR LF, CR or LF) within.
std::string Shown(std::string_view utf8) {
  std::string out = "\"";
  for (size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    if (c == '\r' || c == '\n') {
      out += "\\n";
      if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The lines a text makes where 表示 and 言う write it (CR LF, CR and LF end
// a line; what follows the last one is a line too).
std::vector<std::string> OutputLines(std::string_view sjisText) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < sjisText.size(); ++i) {
    const char c = sjisText[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < sjisText.size() && sjisText[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += c;
      if (sjis::IsLead(c) && i + 1 < sjisText.size()) lines.back() += sjisText[++i];
    }
  }
  for (std::string& line : lines) line = sjis::SjisToUtf8(line);
  return lines;
}

}  // namespace

// The handler of a slot as the dump and `expect` name it: its label, "inline"
// for a text of its own, empty for none.
std::string HandlerName(TTamaBase& t, const TObjNode& node, int slot) {
  if (!node.eventEntry[slot]) return {};
  if (!node.eventText[slot].empty()) return "inline";
  std::string found;
  t.words.ForEach([&](const THashNode& w) {
    if (found.empty() && w.Kind == wkLabel && w.Link.p == node.eventEntry[slot].p) found = w.Name;
  });
  return found;
}

int KeyCodeOf(std::string_view name) {
  // a single letter or digit is its key; a longer number is a key code
  std::string u = Upper(name);
  if (u.size() == 1 && ((u[0] >= 'A' && u[0] <= 'Z') || (u[0] >= '0' && u[0] <= '9'))) return u[0];
  int n = 0;
  if (ReadInt(name, n)) return n >= 0 && n < 256 ? n : -1;
  if (u.size() >= 2 && u[0] == 'F' && ReadInt(std::string_view(u).substr(1), n) && n >= 1 && n <= 16)
    return 111 + n;
  for (const auto& k : kKeys)
    if (u == k.name) return k.code;
  return -1;
}

// ---- the steps ----

// What a step acts on: nothing, the object its first argument names (母艦
// when a `close` names none), or a menu item by its name or caption.
enum class TTarget { kNone, kObject, kObjectOrMain, kMenu };

// A step on its way: the script, the step, the object it names (found once)
// and the sink the user acts through.
struct TAct {
  TScript& script;
  TTamaBase& t;
  const TStep& step;
  TUserSink& sink;
  TObjNode* node = nullptr;
  int number = -1;
  int kind = -1;

  const std::vector<std::string>& Args() const { return step.args; }
  // the lines the program wrote that expect-output reads next
  std::deque<std::string>& Written() { return script.written_; }
  // the object as the step names it
  std::string Target() const { return step.args.empty() ? step.verb : step.args[0]; }
  void Fail(const std::string& reason) { script.Fail(t, step, reason); }
  // What the user's action came to: the step fails when the kind cannot
  // take it or there is no such item (`what` names the item).
  void Done(TUser outcome, const std::string& what = std::string()) {
    if (outcome == TUser::kCannot)
      Fail("\"" + step.verb + "\" cannot reach the " + sjis::SjisToUtf8(KindWord(kind)) + " \"" + Target() + "\"");
    else if (outcome == TUser::kOutOfRange)
      Fail("no " + what + " in \"" + Target() + "\"");
  }
  // The sink's outcome of the action just taken.
  void Done(const std::string& what = std::string()) { Done(sink.outcome, what); }
  // Two numbers of the arguments a and b.
  bool Ints(size_t a, size_t b, int& x, int& y) {
    if (a < step.args.size() && b < step.args.size() && ReadInt(step.args[a], x) && ReadInt(step.args[b], y))
      return true;
    Fail(step.verb + " needs two numbers");
    return false;
  }
};

namespace {

void Click(TAct& a) {
  a.sink.Click(a.number, false);
  a.Done();
}

void DoubleClick(TAct& a) {
  a.sink.Click(a.number, true);
  a.Done();
}

void Type(TAct& a) {
  a.sink.Type(a.number, WithCrLf(ToSjis(a.Args()[1])));
  a.Done();
}

// key O KEY [mods] (down and up) or key O down|up KEY [mods]
void Key(TAct& a) {
  const auto& args = a.Args();
  std::vector<int> slots = {kSlotKeyDown, kSlotKeyUp};
  size_t k = 1;
  if (args[1] == "down" || args[1] == "up") {
    slots = {args[1] == "down" ? kSlotKeyDown : kSlotKeyUp};
    k = 2;
  }
  if (k >= args.size()) return a.Fail("key needs a key name");
  const int code = KeyCodeOf(args[k]);
  if (code < 0) return a.Fail("unknown key \"" + args[k] + "\"");
  const unsigned mods = ModifierBits(k + 1 < args.size() ? args[k + 1] : std::string());
  for (int slot : slots) {
    // a menu item's shortcut takes the key going down, as in a window
    if (slot == kSlotKeyDown && a.sink.Shortcut(code, mods)) {
      if (a.script.failed) return;
      continue;
    }
    a.sink.Key(a.number, slot, code, mods);
    a.Done();
    if (a.script.failed) return;
  }
}

// mouse O down|up|move X Y [button] [mods], or down|up|move O X Y ...
void Mouse(TAct& a) {
  const auto& args = a.Args();
  std::string action = a.step.verb;
  size_t k = 1;
  if (action == "mouse") {
    action = args[1];
    k = 2;
    if (action != "down" && action != "up" && action != "move") return a.Fail("mouse needs down, up or move");
  }
  int x = 0, y = 0;
  if (!a.Ints(k, k + 1, x, y)) return;
  unsigned mods = 0;
  bool button = false;
  for (size_t i = k + 2; i < args.size(); ++i) {
    unsigned bits = ModifierBits(args[i]);
    if (!bits) return a.Fail("unknown button or modifier \"" + args[i] + "\"");
    if (bits & (kModLeft | kModRight | kModMiddle)) button = true;
    mods |= bits;
  }
  if (!button && action != "move") mods |= kModLeft;
  const int slot = action == "down" ? kSlotMouseDown : action == "up" ? kSlotMouseUp : kSlotMouseMove;
  a.sink.Mouse(a.number, slot, x, y, mods);
  a.Done();
}

// check O 0|1, scroll O N, page O N
void Number(TAct& a) {
  int n = 0;
  const std::string& verb = a.step.verb;
  if (!ReadInt(a.Args()[1], n)) return a.Fail(verb + " needs a number");
  if (verb == "check") {
    a.sink.Check(a.number, n != 0);
  } else if (verb == "scroll") {
    a.sink.Scroll(a.number, n);
  } else {
    a.sink.Page(a.number, n);
    return a.Done("page " + a.Args()[1]);
  }
  a.Done();
}

// select O N|TEXT, tree O PATH, cell O ROW COL (or ROW,COL): a choice in a
// list, a page, a tree node or a grid cell
void Select(TAct& a) {
  const auto& args = a.Args();
  const std::string& verb = a.step.verb;
  const std::string& what = args[1];
  int n = 0;
  const bool isNumber = ReadInt(what, n);
  if (a.kind == kGrid) {
    if (verb == "tree") return a.Done(TUser::kCannot);
    std::string spec = what;
    if (args.size() == 3) spec += "," + args[2];
    size_t comma = spec.find(',');
    int row = 0, col = 0;
    if (comma == std::string::npos || !ReadInt(spec.substr(0, comma), row) || !ReadInt(spec.substr(comma + 1), col))
      return a.Fail("a cell is ROW,COL");
    a.sink.Cell(a.number, row, col);
    return a.Done("cell " + spec);
  }
  if (verb == "cell") return a.Done(TUser::kCannot);
  if (a.kind == kTabPage && verb == "select") {
    if (!isNumber) return a.Fail("a page is a number");
    a.sink.Page(a.number, n);
    return a.Done("page " + what);
  }
  // an index, or the text of an item (the path of a tree node)
  if (!isNumber || verb == "tree") {
    const std::string text = ToSjis(what);
    n = -1;
    if (a.kind == kTree) {
      for (size_t i = 0; i < a.node->tree.size() && n < 0; ++i)
        if (a.node->tree[i].path == text) n = static_cast<int>(i);
    } else {
      for (size_t i = 0; i < a.node->items.size() && n < 0; ++i)
        if (a.node->items[i] == text) n = static_cast<int>(i);
    }
  }
  if (a.kind == kTree) {
    a.sink.TreeSelect(a.number, n);
    return a.Done("node " + what);
  }
  if (verb == "tree") return a.Done(TUser::kCannot);
  a.sink.SelectItem(a.number, n);
  a.Done("item " + what);
}

void Drop(TAct& a) {
  std::vector<std::string> files;
  for (size_t i = 1; i < a.Args().size(); ++i) files.push_back(ToSjis(a.Args()[i]));
  a.sink.Drop(a.number, files);
  if (a.sink.outcome == TUser::kCannot && a.kind != kMenu)
    return a.Fail("\"" + a.Target() + "\" does not take dropped files");
  a.Done();
}

void Resize(TAct& a) {
  int w = 0, h = 0;
  if (!a.Ints(1, 2, w, h)) return;
  if (w < 0 || h < 0) return a.Fail("a size is not negative");
  a.sink.Resize(a.number, w, h);
  a.Done();
}

void MoveTo(TAct& a) {
  int x = 0, y = 0;
  if (!a.Ints(1, 2, x, y)) return;
  a.sink.MoveWindow(a.number, x, y);
  a.Done();
}

void Close(TAct& a) {
  a.sink.Close(a.number);
  a.Done();
}

void Hover(TAct& a) {
  a.sink.Hover(a.number, a.step.verb == "enter");
  a.Done();
}

void Sort(TAct& a) {
  int col = 0;
  if (!ReadInt(a.Args()[1], col)) return a.Fail("sort needs a column number");
  a.sink.SortColumn(a.number, col);
  a.Done("column " + a.Args()[1]);
}

// rename O PATH TEXT: the in-place edit of a tree node ends with TEXT
void Rename(TAct& a) {
  if (a.kind != kTree) return a.Done(TUser::kCannot);
  const int index = FindTreePath(*a.node, ToSjis(a.Args()[1]));
  a.sink.TreeRename(a.number, index, ToSjis(a.Args()[2]));
  a.Done("node " + a.Args()[1]);
}

// edit O ROW COL TEXT: a grid cell typed in
void Edit(TAct& a) {
  int row = 0, col = 0;
  if (!a.Ints(1, 2, row, col)) return;
  a.sink.CellEdited(a.number, row, col, ToSjis(a.Args()[3]));
  a.Done("cell " + a.Args()[1] + "," + a.Args()[2]);
}

void Track(TAct& a) {
  int v[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i)
    if (!ReadInt(a.Args()[1 + i], v[i])) return a.Fail("track needs X Y W H");
  a.sink.Track(a.number, v[0], v[1], v[2], v[3]);
  a.Done();
}

// a link followed in the page: asked for first, then reached when allowed
void NavigateStep(TAct& a) {
  if (a.kind != kBrowser) return a.Done(TUser::kCannot);
  const std::string url = ToSjis(a.Args()[1]);
  if (!a.sink.NavigateRequest(a.number, url)) return;
  const TObjNode* live = Gui(a.t).Find(a.number);
  if (!live) return;
  a.sink.PageReached(a.number, url, live->title);
  a.Done();
}

void Wait(TAct& a) {
  int ms = 0;
  if (!ReadInt(a.Args()[0], ms) || ms < 0) return a.Fail("wait needs milliseconds");
  if (TEventLoop* loop = a.t.host.Loop()) a.script.resumeAt = loop->Now() + ms;
}

void NoDialog(TAct& a) { a.Fail("no dialog is open to take \"" + a.step.verb + "\""); }

void Dump(TAct& a) {
  std::string reason;
  if (!WriteReplacing(a.Args()[0], DumpModel(a.t), reason)) a.Fail("cannot write " + a.Args()[0] + ": " + reason);
}

// a picture of 母艦's client area: as its window shows it, or drawn from the
// model without a window
void Shot(TAct& a) {
  std::string reason;
  if (!Gui(a.t).view->Shot(a.t, a.Args()[0], reason)) a.Fail(reason);
}

// tray left|right: a button on the tray icon
void Tray(TAct& a) {
  if (a.Args()[0] != "left" && a.Args()[0] != "right") return a.Fail("tray needs left or right");
  a.sink.Tray(a.Args()[0] == "right");
  if (a.sink.outcome == TUser::kCannot) a.Fail("no tray icon is shown");
}

// expect O PROPERTY VALUE: the property as the program reads it (an event
// property: the name of its label, "inline" or nothing) is VALUE
void Expect(TAct& a) {
  const auto& args = a.Args();
  const int index = PropertyIndex(a.t, ToSjis(args[1]));
  if (index < 0 || index == kPropSort) return a.Fail("no property \"" + args[1] + "\" to expect");
  std::string got;
  if (const int slot = SlotOfProperty(index); slot >= 0) {
    got = HandlerName(a.t, *a.node, slot);
  } else {
    if (!CanRead(a.kind, index))
      return a.Fail("the " + sjis::SjisToUtf8(KindWord(a.kind)) + " \"" + args[0] + "\" has no property \"" + args[1] + "\"");
    try {
      got = ReadProperty(a.t, *a.node, index).text;
    } catch (const std::exception& e) {
      return a.Fail(sjis::SjisToUtf8(e.what()));
    }
  }
  const std::string want = WithCrLf(ToSjis(args[2]));
  if (got != want)
    a.Fail("expected " + args[0] + " " + args[1] + " " + Shown(sjis::SjisToUtf8(want)) + ", got " +
           Shown(sjis::SjisToUtf8(got)));
}

// expect-output TEXT: the next line 表示 or 言う wrote since the step before
void ExpectOutput(TAct& a) {
  const std::string& want = a.Args()[0];
  std::deque<std::string>& written = a.Written();
  if (written.empty()) return a.Fail("expected output " + Shown(want) + ", got nothing");
  const std::string got = std::move(written.front());
  written.pop_front();
  if (got != want) a.Fail("expected output " + Shown(want) + ", got " + Shown(got));
}

struct TVerb {
  const char* name;
  int minArgs, maxArgs;  // -1: any number
  TTarget target;
  void (*perform)(TAct& a);
};

// `busy` carries a step of its own (see Parse and DeliverNext).
const TVerb kVerbs[] = {
    {"click", 1, 1, TTarget::kObject, Click},
    {"dblclick", 1, 1, TTarget::kObject, DoubleClick},
    {"type", 2, 2, TTarget::kObject, Type},
    {"key", 2, 4, TTarget::kObject, Key},
    {"select", 2, 2, TTarget::kObject, Select},
    {"check", 2, 2, TTarget::kObject, Number},
    {"scroll", 2, 2, TTarget::kObject, Number},
    {"page", 2, 2, TTarget::kObject, Number},
    {"tree", 2, 2, TTarget::kObject, Select},
    {"cell", 2, 3, TTarget::kObject, Select},
    {"menu", 1, 1, TTarget::kMenu, Click},
    {"mouse", 4, 6, TTarget::kObject, Mouse},
    {"down", 3, 5, TTarget::kObject, Mouse},
    {"up", 3, 5, TTarget::kObject, Mouse},
    {"move", 3, 4, TTarget::kObject, Mouse},
    {"drop", 2, -1, TTarget::kObject, Drop},
    {"resize", 3, 3, TTarget::kObject, Resize},
    {"moveto", 3, 3, TTarget::kObject, MoveTo},
    {"close", 0, 1, TTarget::kObjectOrMain, Close},
    {"wait", 1, 1, TTarget::kNone, Wait},
    {"answer", 0, -1, TTarget::kNone, NoDialog},
    {"choose", 1, 1, TTarget::kNone, NoDialog},
    {"cancel", 0, 0, TTarget::kNone, NoDialog},
    {"debug", 1, 1, TTarget::kNone, NoDialog},
    {"dump", 1, 1, TTarget::kNone, Dump},
    {"busy", 1, -1, TTarget::kNone, nullptr},
    {"enter", 1, 1, TTarget::kObject, Hover},
    {"leave", 1, 1, TTarget::kObject, Hover},
    {"sort", 2, 2, TTarget::kObject, Sort},
    {"track", 5, 5, TTarget::kObject, Track},
    {"shot", 1, 1, TTarget::kNone, Shot},
    {"rename", 3, 3, TTarget::kObject, Rename},
    {"edit", 4, 4, TTarget::kObject, Edit},
    {"tray", 1, 1, TTarget::kNone, Tray},
    {"navigate", 2, 2, TTarget::kObject, NavigateStep},
    {"expect", 3, 3, TTarget::kObject, Expect},
    {"expect-output", 1, 1, TTarget::kNone, ExpectOutput},
};

const TVerb* VerbNamed(std::string_view name) {
  for (const auto& v : kVerbs)
    if (name == v.name) return &v;
  return nullptr;
}

// The steps that answer a dialog.
bool AnswersDialog(std::string_view verb) {
  return verb == "answer" || verb == "choose" || verb == "cancel" || verb == "debug";
}

// The steps that check what the program did rather than act.
bool Checks(std::string_view verb) { return verb == "expect" || verb == "expect-output"; }

}  // namespace

bool TScript::Load(const std::string& path, const std::string& name, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "tamakazu: " + name + ": cannot read the events file";
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return Parse(ss.str(), name, error);
}

bool TScript::Parse(std::string_view text, const std::string& fileName, std::string& error) {
  fileName_ = fileName;
  steps_.clear();
  next_ = 0;
  int lineNo = 0;
  size_t at = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") at = 3;  // a byte-order mark
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') continue;
    std::vector<std::string> tokens;
    std::string why;
    auto fail = [&](const std::string& reason) {
      error = "tamakazu: " + fileName + ":" + std::to_string(lineNo) + ": " + reason;
      return false;
    };
    if (!Tokenize(line, tokens, why)) return fail(why);
    TStep step;
    step.line = lineNo;
    step.verb = tokens[0];
    step.args.assign(tokens.begin() + 1, tokens.end());
    // `busy` carries a whole step of its own
    const TStep* checked = &step;
    TStep inner;
    if (step.verb == "busy") {
      if (step.args.empty()) return fail("busy needs a step");
      inner.line = lineNo;
      inner.verb = step.args[0];
      inner.args.assign(step.args.begin() + 1, step.args.end());
      checked = &inner;
    }
    const TVerb* verb = VerbNamed(checked->verb);
    if (!verb || (checked != &step && checked->verb == "busy")) return fail("unknown step \"" + checked->verb + "\"");
    int n = static_cast<int>(checked->args.size());
    if (n < verb->minArgs || (verb->maxArgs >= 0 && n > verb->maxArgs))
      return fail("wrong number of arguments for \"" + checked->verb + "\"");
    steps_.push_back(std::move(step));
    if (end >= text.size()) break;
  }
  return true;
}

void TScript::Fail(TTamaBase& t, const TStep& step, const std::string& reason) {
  std::fflush(stdout);
  std::fprintf(stderr, "tamakazu: %s:%d: %s\n", fileName_.c_str(), step.line, reason.c_str());
  std::fflush(stderr);
  failed = true;
  next_ = steps_.size();
  t.stopFlag = true;
  t.StopCursor();
  if (TEventLoop* loop = t.host.Loop()) loop->Quit();
}

void TScript::WaitFor(TTamaBase& t, int64_t until) {
  TEventLoop* loop = t.host.Loop();
  if (!loop) return;
  while (!failed && !t.stopFlag && !loop->QuitRequested() && loop->Now() < until) loop->WaitUntil(until);
}

const TStep* TScript::TakeDialogStep(TTamaBase& t, bool shots) {
  takenShots_.clear();
  for (;;) {
    if (Done() || failed) return nullptr;
    const std::string& verb = steps_[next_].verb;
    if (verb != "busy" && !(shots && verb == "shot") && !AnswersDialog(verb)) return nullptr;
    // a wait that is due first lets the time pass with the dialog open, as a
    // user waiting would: the program's timers and sockets run meanwhile, and
    // their events find it busy
    if (resumeAt >= 0) {
      WaitFor(t, resumeAt);
      resumeAt = -1;
      continue;
    }
    if (verb != "busy") break;
    // the busy steps find the program inside the dialog
    DeliverNext(t, true);
  }
  size_t answer = next_;
  while (shots && answer < steps_.size() && steps_[answer].verb == "shot") ++answer;
  if (answer >= steps_.size() || !AnswersDialog(steps_[answer].verb)) return nullptr;
  takenShots_.assign(steps_.begin() + static_cast<std::ptrdiff_t>(next_),
                     steps_.begin() + static_cast<std::ptrdiff_t>(answer));
  next_ = answer;
  taken_ = steps_[next_++];
  return &taken_;
}

bool TScript::DeliverNext(TTamaBase& t, bool busy) {
  if (Done() || failed) return false;
  TEventLoop* loop = t.host.Loop();
  if (resumeAt >= 0) {
    if (loop && loop->Now() < resumeAt) return false;
    resumeAt = -1;
  }
  TStep step = steps_[next_++];
  if (step.verb == "busy") {
    if (!busy) {
      Fail(t, step, "a busy step met while the program is idle");
      return false;
    }
    TStep inner;
    inner.line = step.line;
    inner.verb = step.args[0];
    inner.args.assign(step.args.begin() + 1, step.args.end());
    step = std::move(inner);
  }
  // what the program writes is read from the step before an expect-output on
  if (!Checks(step.verb)) written_.clear();
  Perform(t, step);
  return !failed;
}

void TScript::Finish(TTamaBase& t) {
  // the checks that come next still see what the run left
  while (!Done() && !failed && Checks(steps_[next_].verb)) Perform(t, steps_[next_++]);
}

void TScript::Perform(TTamaBase& t, const TStep& step) {
  TGuiState& g = Gui(t);
  const TVerb* verb = VerbNamed(step.verb);
  if (!verb || !verb->perform) return Fail(t, step, "unknown step \"" + step.verb + "\"");
  TAct a{*this, t, step, Sink(t)};
  if (verb->target != TTarget::kNone) {
    // the object the step names, found once (close: 母艦 unless one is named)
    const std::string name = step.args.empty() ? std::string("母艦") : ToSjis(step.args[0]);
    if (verb->target == TTarget::kMenu) {
      for (auto& n : g.objects)
        if (n && n->kind == kMenu && (n->name == name || n->text == name)) {
          a.node = n.get();
          break;
        }
    } else {
      a.node = g.FindByName(name);
    }
    if (!a.node) return Fail(t, step, "no object \"" + (step.args.empty() ? std::string("母艦") : step.args[0]) + "\"");
    a.number = a.node->number;
    a.kind = a.node->kind;
    // a window takes the step as its own input where it can
    if (g.view->Inject(step.verb, *a.node, step.args)) return;
  }
  verb->perform(a);
}

// ---- the scripted user ----

bool TScript::Act(TTamaBase& t, TPump where) {
  switch (where) {
    case TPump::kIdle: return DeliverNext(t, false);
    case TPump::kWaiting: return DeliverNext(t, true);
    case TPump::kBusy: return Peek() && Peek()->verb == "busy" && DeliverNext(t, true);
  }
  return false;
}

TScriptAnswer TScript::AnswerDialog(TTamaBase& t, const TDialogRequest& r, TDialogAnswer& a) {
  if (failed) return TScriptAnswer::kNone;
  const TStep* step = TakeDialogStep(t, true);
  if (!step) return failed ? TScriptAnswer::kFailed : TScriptAnswer::kNone;
  std::string reason;
  if (!AnswerFromStep(r, *step, a, reason)) {
    Fail(t, *step, reason);
    a = ClosedAnswer(r);
    return TScriptAnswer::kFailed;
  }
  // the `shot` steps before the answer picture the dialog open: a window
  // takes them while it shows the dialog; without one the model is drawn now
  const std::shared_ptr<TDialogView>& view = Dialogs(t).view;
  const std::vector<TStep> shots = takenShots_;
  for (const TStep& shot : shots) {
    if (view && view->PicturesOpenDialogs()) {
      a.shots.push_back(shot.args[0]);
      continue;
    }
    Perform(t, shot);
    if (failed) return TScriptAnswer::kFailed;
  }
  return TScriptAnswer::kTaken;
}

void TScript::ShotFailed(TTamaBase& t, const std::string& reason) {
  if (!takenShots_.empty()) Fail(t, takenShots_.front(), reason);
}

namespace {

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

bool TScript::AnswerSecurity(TTamaBase& t, THost::TSecurityAnswer& answer) {
  if (failed) return false;
  const TStep* step = TakeDialogStep(t);
  if (!step) return false;
  answer = THost::TSecurityAnswer::kClosed;
  if (step->verb == "cancel") return true;
  const std::string word = step->verb == "answer" && step->args.size() == 1 ? LowerAscii(step->args[0]) : std::string();
  if (word == "yes") {
    answer = THost::TSecurityAnswer::kYes;
  } else if (word == "no") {
    answer = THost::TSecurityAnswer::kNo;
  } else if (word == "allyes") {
    answer = THost::TSecurityAnswer::kAllYes;
  } else if (word == "allno") {
    answer = THost::TSecurityAnswer::kAllNo;
  } else {
    Fail(t, *step, "the security question takes answer yes, no, allyes or allno");
  }
  return true;
}

// `answer continue|debug|stop` (or `cancel`, the close box: stop)
bool TScript::AnswerError(TTamaBase& t, THost::TErrorAnswer& answer) {
  if (failed) return false;
  const TStep* step = TakeDialogStep(t);
  if (!step) return false;
  answer = THost::TErrorAnswer::kStop;
  if (step->verb == "cancel") return true;
  const std::string word = step->verb == "answer" && step->args.size() == 1 ? step->args[0] : std::string();
  if (word == "continue") {
    answer = THost::TErrorAnswer::kContinue;
  } else if (word == "debug") {
    answer = THost::TErrorAnswer::kDebug;
  } else if (word != "stop") {
    Fail(t, *step, "the error dialog takes answer continue, debug or stop");
  }
  return true;
}

// `debug continue|step|stop`, `answer ...` the same, `cancel` the close box
bool TScript::AnswerDebug(TTamaBase& t, TDebugChoice& choice) {
  if (failed) return false;
  const TStep* step = TakeDialogStep(t);
  if (!step) return false;
  choice = TDebugChoice::kClose;
  if (step->verb == "cancel") return true;
  if ((step->verb == "answer" || step->verb == "debug") && step->args.size() == 1) {
    const std::string& w = step->args[0];
    if (w == "continue") choice = TDebugChoice::kContinue;
    else if (w == "step") choice = TDebugChoice::kStep;
    else if (w == "stop") choice = TDebugChoice::kStop;
    if (w == "continue" || w == "step" || w == "stop") return true;
  }
  Fail(t, *step, "the debug dialog takes continue, step or stop");
  return true;
}

// `answer stop` or `cancel` while the progress dialog is open
bool TScript::PressStop(TTamaBase& t, TProgress& progress) {
  if (!progress.open || failed) return false;
  const TStep* next = Peek();
  if (!next) return false;
  const bool stop = next->verb == "cancel" || (next->verb == "answer" && next->args.size() == 1 && next->args[0] == "stop");
  if (!stop) return false;
  TakeDialogStep(t);
  // a stop button without an action is disabled: pressing it does nothing
  if (progress.stopAction) {
    std::function<void()> action = progress.stopAction;
    action();
  }
  return true;
}

void TScript::Written(std::string_view text) {
  // only as many lines are kept as the expect-output steps that come next
  // read, so that a program that writes much holds nothing
  size_t wanted = 0;
  for (size_t i = next_; i < steps_.size() && Checks(steps_[i].verb); ++i)
    if (steps_[i].verb == "expect-output") ++wanted;
  for (std::string& line : OutputLines(text)) {
    if (written_.size() >= wanted) break;
    written_.push_back(std::move(line));
  }
}

bool LoadScript(TTamaBase& t, const std::string& path, const std::string& name, std::string& error) {
  auto script = std::make_shared<TScript>();
  if (!script->Load(path, name, error)) return false;
  Gui(t).script = std::move(script);
  return true;
}

TScript* ScriptOf(TTamaBase& t) {
  TGuiState* g = t.slots.Find<TGuiState>();
  return g ? dynamic_cast<TScript*>(g->script.get()) : nullptr;
}

namespace {

std::string Bool(bool b) { return b ? "true" : "false"; }

template <class T, class F>
std::string Array(const std::vector<T>& items, F each) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + each(items[i]);
  return out + "]";
}

std::string FontJson(const TFont& f) {
  return "{\"name\":" + JsonString(f.name) + ",\"size\":" + std::to_string(f.size) + ",\"bold\":" + Bool(f.bold) +
         ",\"italic\":" + Bool(f.italic) + ",\"underline\":" + Bool(f.underline) +
         ",\"color\":" + std::to_string(f.color) + "}";
}

// The fields of one object as JSON text.
struct TFields {
  std::string out;
  void Add(const char* name, const std::string& value) { out += ",\"" + std::string(name) + "\":" + value; }
};

// What a kind's widget holds beyond what every object has, kind by kind.

void ListState(const TObjNode& n, TFields& f) { f.Add("sorted", Bool(n.sorted)); }

void BarState(const TObjNode& n, TFields& f) {
  f.Add("min", std::to_string(n.barMin));
  f.Add("max", std::to_string(n.barMax));
  f.Add("vertical", Bool(n.vertical));
}

void GridState(const TObjNode& n, TFields& f) {
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; n.grid && r < n.grid->RowCount(); ++r) {
    rows.emplace_back();
    for (int c = 0; c < n.grid->ColCount(); ++c) rows.back().push_back(n.grid->GetCell(c, r));
  }
  f.Add("cells", Array(rows, [](const std::vector<std::string>& row) { return Array(row, JsonString); }));
  f.Add("cell", "[" + std::to_string(n.gridRow) + "," + std::to_string(n.gridCol) + "]");
  f.Add("columnWidths", Array(n.gridColWidths, [](int w) { return std::to_string(w); }));
  f.Add("editable", Bool(n.gridEdit));
  f.Add("rowSelect", Bool(n.gridRowSelect));
  f.Add("sort", "{\"on\":" + Bool(n.gridSort) + ",\"column\":" + std::to_string(n.gridSortColumn) +
                    ",\"down\":" + Bool(n.gridSortDown) + "}");
}

void TreeState(const TObjNode& n, TFields& f) {
  f.Add("nodes", Array(n.tree, [](const TTreeNode& node) {
          return "{\"path\":" + JsonString(node.path) + ",\"expanded\":" + Bool(node.expanded) + "}";
        }));
  f.Add("selectedNode", std::to_string(n.treeSelected));
  f.Add("readOnly", Bool(n.readOnly));
}

void MenuState(const TObjNode& n, TFields& f) { f.Add("shortcut", JsonString(n.shortcut)); }

void TabState(const TObjNode& n, TFields& f) {
  std::vector<int> disabled;
  for (size_t i = 0; i < n.pageDisabled.size(); ++i)
    if (n.pageDisabled[i]) disabled.push_back(static_cast<int>(i));
  f.Add("pages", Array(n.pages, JsonString));
  f.Add("activePage", std::to_string(n.activePage));
  f.Add("disabledPages", Array(disabled, [](int i) { return std::to_string(i); }));
  f.Add("tabPosition", std::to_string(n.tabPosition));
}

void RichState(const TObjNode& n, TFields& f) {
  f.Add("runs", Array(n.runs, [](const TTextRun& r) {
          return "{\"length\":" + std::to_string(r.length) + ",\"font\":" + FontJson(r.font) + "}";
        }));
}

void EditorState(const TObjNode& n, TFields& f) {
  f.Add("tabWidth", std::to_string(n.tabWidth));
  f.Add("lineNumbers", Bool(n.lineNumbers));
  f.Add("wordWrap", Bool(n.wordWrap));
}

// the frames and how they play (the current frame depends on the clock)
void AnimeState(const TObjNode& n, TFields& f) {
  f.Add("frames", std::to_string(n.frames.size()));
  f.Add("interval", std::to_string(n.interval));
  f.Add("buttonMode", std::to_string(n.buttonMode));
}

void BrowserState(const TObjNode& n, TFields& f) {
  f.Add("url", JsonString(n.url));
  f.Add("history", Array(n.history, JsonString));
  f.Add("historyPos", std::to_string(n.historyPos));
}

void WindowState(const TObjNode& n, TFields& f) {
  f.Add("style", std::to_string(n.style));
  f.Add("windowState", std::to_string(n.windowState));
  f.Add("onTop", Bool(n.onTop));
}

void PictureState(const TObjNode& n, TFields& f) {
  f.Add("picture", "[" + std::to_string(n.pictureW) + "," + std::to_string(n.pictureH) + "]");
  f.Add("stretch", Bool(n.stretch));
}

using TState = void (*)(const TObjNode& n, TFields& f);

// In the order of the kind table (gui/kinds.h).
const TState kStates[] = {
    nullptr /* ボタン */, nullptr /* エディタ */, PictureState, BarState, ListState /* コンボ */, ListState,
    nullptr /* メモ */, WindowState, GridState, nullptr /* ラベル */, nullptr /* チェック */, nullptr /* トラック */,
    AnimeState, MenuState, BrowserState, nullptr /* パネル */, EditorState, nullptr /* ラジオ */,
    nullptr /* スクロール */, TabState, TreeState, RichState,
};
static_assert(std::size(kStates) == kKindCount);

std::string KindState(const TObjNode& n) {
  TFields f;
  // a text with a caret and a selection
  if (HasTrait(n.kind, kTraitEditText)) {
    f.Add("selStart", std::to_string(n.selStart));
    f.Add("selLength", std::to_string(n.selLength));
    f.Add("caret", "[" + std::to_string(n.caretLine) + "," + std::to_string(n.caretCol) + "]");
    f.Add("readOnly", Bool(n.readOnly));
  }
  if (n.kind >= 0 && n.kind < kKindCount && kStates[n.kind]) kStates[n.kind](n, f);
  return f.out;
}

}  // namespace

std::string DumpModel(TTamaBase& t) {
  TGuiState& g = Gui(t);
  static const char* const kSlotNames[] = {"イベント",     "クリックした時", "ダブルクリックした時",
                                           "マウス押した時", "マウス離した時", "キー押した時",
                                           "キー離した時", "変更した時",     "マウス動かした時",
                                           "ファイルドロップした時"};
  std::string out = "{\"cursor\":[" + std::to_string(t.textX) + "," + std::to_string(t.textY) + "],\"objects\":[";
  bool first = true;
  for (auto& n : g.objects) {
    if (!n) continue;
    if (!first) out += ",";
    first = false;
    out += "\n{\"number\":" + std::to_string(n->number) + ",\"name\":" + JsonString(n->name) +
           ",\"kind\":" + JsonString(KindWord(n->kind)) + ",\"parent\":" + std::to_string(n->parent) +
           ",\"x\":" + std::to_string(n->x) + ",\"y\":" + std::to_string(n->y) + ",\"w\":" + std::to_string(n->w) +
           ",\"h\":" + std::to_string(n->h) + ",\"text\":" + JsonString(n->text) + ",\"items\":[";
    for (size_t i = 0; i < n->items.size(); ++i) out += (i ? "," : "") + JsonString(n->items[i]);
    out += "],\"selected\":" + std::to_string(n->selected) + ",\"checked\":" + (n->checked ? "true" : "false") +
           ",\"value\":" + std::to_string(n->barPos) + ",\"visible\":" + (n->visible ? "true" : "false") +
           ",\"enabled\":" + (n->enabled ? "true" : "false") + ",\"slots\":{";
    bool firstSlot = true;
    for (int s = 0; s < kSlotCount; ++s) {
      if (!n->eventEntry[s]) continue;
      const std::string what = HandlerName(t, *n, s);
      out += (firstSlot ? "" : ",") + JsonString(kSlotNames[s]) + ":" + JsonString(what);
      firstSlot = false;
    }
    out += "},\"page\":" + std::to_string(n->page) + ",\"font\":" + FontJson(n->font) +
           ",\"background\":" + std::to_string(n->background) + ",\"fileDrop\":" + Bool(n->fileDrop) +
           KindState(*n) + "}";
  }
  out += "\n]}\n";
  return out;
}

}  // namespace tama::gui
