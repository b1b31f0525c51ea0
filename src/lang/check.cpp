// The static check. The reader below follows the sentence executor token by
// token over the canonical text — which items a sentence pushes, where it
// ends, which constructs read a block — but runs nothing: it binds the items
// to the command's pattern as the binder would, reads an assignment's value
// as the value reader would, and warns where the result differs from what
// the sentence seems to say. Words the program defines (labels, variables,
// objects, imported functions, renamed commands) are collected in a first
// pass over the program and the files it includes; the second pass warns.
#include "lang/check.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "engine/source_file.h"
#include "frontend/normalize.h"
#include "frontend/scanner.h"
#include "gui/model.h"
#include "gui/properties.h"
#include "lang/vocabulary.h"
#include "sjis/convert.h"
#include "sjis/sjis.h"
#include "support/path.h"
#include "words/hash.h"

namespace tama::lang {

using frontend::EndsWithChar;
using frontend::ReadWord;
using frontend::SkipBlanks;
using frontend::SkipSpaces;

bool ReadIncludeFromDisk(const std::string& nativePath, std::string& text) {
  return ReadSourceFile(nativePath, text) == TSourceRead::kOk;
}

std::string FormatWarning(const TAnalysis& a, const TWarning& w) {
  std::string out = a.files[w.file].Name();
  out += ':' + std::to_string(w.place.line) + ':' + std::to_string(w.place.col) + ": ";
  out += sjis::SjisToUtf8("警告: " + w.message);
  return out;
}

namespace {

constexpr std::string_view kNo = "の", kHa = "は", kKai = "回", kNoToki = "の時", kTe = "て";
constexpr size_t kMaxFiles = 50;  // as many texts as a run can include

bool StartsWith(const char* p, std::string_view s) { return std::strncmp(p, s.data(), s.size()) == 0; }

// The system words a program is meant to assign: the settings that commands
// read. Assigning any other system word (the constants such as 横 or はい,
// the values events and commands write) takes the name from the language.
constexpr const char* kSettings[] = {
    "それ", "そ", "タブ文字の個数", "禁則処理の行頭禁止文字", "ダイアログキャンセルの値", "ダイアログIMEの状態",
    "ダイアログ初期値", "表フィールド名", "表示出力先", "文字色", "文字サイズ", "文字書体", "ペン色", "ペン太さ",
    "塗り色", "JPEG圧縮率", "部品配置間隔", "ブラウザURL移動許可", "演奏繰り返し", "DBプロバイダ",
    "DBデータソース", "DBユーザーID", "DBパスワード", "圧縮オプション", "解凍オプション", "自己解凍書庫オプション",
    "メールホスト", "メールID", "メールパスワード", "メールタイトル", "メール本文", "メール添付ファイル",
    "メール送信先", "メールBCC", "メールCC", "メール送信元", "メール送信者名", "メールサーバーから削除",
    "FTPホスト", "FTPユーザーID", "FTPパスワード", "FTP接続方式", "TCPポート", "TCPサービス名", "DDEファイル名",
    "終了不可能",  // the termination label refuses the close with it
};

// What the check knows of particular commands, by their names as registered.
enum class TSpecial : uint8_t {
  kNone,
  kMoshi,        // reads its condition and blocks
  kLoop,         // 繰り返す, 反復, ループ: read a block
  kRepeat,       // 繰り返す: ... and its counter is a variable
  kInclude,      // 取り込む
  kDefine,       // 関数定義
  kRename,       // 名義変更
  kImport,       // DLL宣言, 文字型DLL宣言
  kImportTyped,  // DLLを利用
  kMake,         // 作る
  kCreate,       // 作成
  kMenu,         // メニュー作成
  kPut,          // 入れる: its argument is a variable
  kGet,          // 得る: its third argument is a variable
  kRetype,       // 数値として扱う, 文字列として扱う
  kDictionary,   // 辞書として扱う
  kCopy,         // 単語コピー: the copy of a command is a command
};
struct TSpecialDef {
  const char* name;
  TSpecial special;
  int labelSlot;     // the slot (0-based) that names a label, -1 for none
  bool takesNames;   // its arguments are names, not values to read
};
constexpr TSpecialDef kSpecials[] = {
    {"もし", TSpecial::kMoshi, -1, true},
    {"繰り返す", TSpecial::kRepeat, -1, true},
    {"反復", TSpecial::kLoop, -1, true},
    {"ループ", TSpecial::kLoop, -1, true},
    {"取り込む", TSpecial::kInclude, -1, false},
    {"関数定義", TSpecial::kDefine, 0, true},
    {"名義変更", TSpecial::kRename, -1, true},
    {"DLL宣言", TSpecial::kImport, -1, false},
    {"文字型DLL宣言", TSpecial::kImport, -1, false},
    {"DLLを利用", TSpecial::kImportTyped, -1, false},
    {"作る", TSpecial::kMake, -1, true},
    {"作成", TSpecial::kCreate, -1, true},
    {"メニュー作成", TSpecial::kMenu, -1, true},
    {"入れる", TSpecial::kPut, -1, true},
    {"得る", TSpecial::kGet, -1, true},
    {"数値として扱う", TSpecial::kRetype, -1, true},
    {"文字列として扱う", TSpecial::kRetype, -1, true},
    {"辞書として扱う", TSpecial::kDictionary, -1, true},
    {"飛ぶ", TSpecial::kNone, 0, true},
    {"呼ぶ", TSpecial::kNone, 0, true},
    {"エラー処理設定", TSpecial::kNone, 0, true},
    {"終了処理設定", TSpecial::kNone, 0, true},
    {"タイマー設定", TSpecial::kNone, 1, true},
    {"TCP受信処理設定", TSpecial::kNone, 0, true},
    {"TCPサーバー受信処理設定", TSpecial::kNone, 0, true},
    {"TCPサーバー接続処理設定", TSpecial::kNone, 0, true},
    {"DDEサーバー作成", TSpecial::kNone, 0, true},
    {"単語コピー", TSpecial::kCopy, -1, true},
    {"その単語に特定", TSpecial::kNone, -1, true},
    {"オブジェクト破壊", TSpecial::kNone, -1, true},
    {"注目", TSpecial::kNone, -1, true},
};

// The special entry of a command (by id, so that every alias has it).
const TSpecialDef* SpecialOf(const TCommandEntry& c) {
  static const std::unordered_map<int, const TSpecialDef*> byId = [] {
    std::unordered_map<int, const TSpecialDef*> m;
    for (const TSpecialDef& d : kSpecials)
      if (const TCommandEntry* e = TVocabulary::Get().FindCommand(d.name)) m.emplace(e->def->id, &d);
    return m;
  }();
  auto it = byId.find(c.def->id);
  return it == byId.end() ? nullptr : it->second;
}

// Particles a user may glue to the command word that follows ("「A」を表示").
constexpr std::string_view kGluedParticles[] = {"を", "に", "へ", "で", "と", "から", "まで", "の", "が", "より"};

// The literal's content: the quotes removed (a back-quoted literal's doubled
// backquotes made single).
std::string LiteralContent(std::string_view lit) {
  if (lit.size() < 2) return std::string(lit);
  if (lit[0] == '`') return frontend::UnquoteValue(lit);
  return std::string(lit.substr(1, lit.size() - 2));
}

std::string Cut(std::string_view s, size_t chars = 20) {
  size_t i = 0, n = 0;
  while (i < s.size() && n < chars) {
    i += sjis::CharLen(s, i);
    ++n;
  }
  std::string out(s.substr(0, i));
  if (i < s.size()) out += "…";
  return out;
}

// Without the blanks around it: spaces, tabs, commas and line breaks, also
// the full-width ones the user may have written.
std::string_view TrimBlanks(std::string_view s) {
  auto blankAt = [&](size_t i, size_t& n) {
    n = 1;
    const char c = s[i];
    if (c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n') return true;
    n = 2;
    const std::string_view two = s.substr(i, 2);
    return two == "　" || two == "、" || two == "，";
  };
  size_t n = 0;
  while (!s.empty() && blankAt(0, n)) s.remove_prefix(n);
  for (;;) {
    // the last character (the string holds whole characters)
    size_t last = 0;
    for (size_t i = 0; i < s.size(); i += sjis::CharLen(s, i)) last = i;
    if (s.empty() || !blankAt(last, n) || last + n != s.size()) return s;
    s.remove_suffix(n);
  }
}

// One item of a sentence as the executor pushes it: its text (whose tail
// decides the binding) and where it stands in the canonical text.
struct TItem {
  enum TKind : uint8_t { kWord, kLiteral, kNumber, kParen, kElement, kChain, kResult };
  std::string text;
  uint32_t at = 0, end = 0;
  TKind kind = kWord;
};
using TItems = std::vector<TItem>;

// An argument after binding: the item's text without its particle.
struct TArg {
  std::string text;
  uint32_t at = 0, end = 0;
  TItem::TKind kind = TItem::kWord;
  bool present = false;  // false: それ stood in for it
};

// What a sentence's last word names.
struct TCallee {
  enum TKind { kNone, kCommand, kLabel, kOther } kind = kNone;
  const TCommandEntry* command = nullptr;
  std::string name;  // the label's name
  std::string pattern;
  bool patternKnown = false;
};

// What an operand was.
struct TTerm {
  const char* at = nullptr;
  std::string_view word;  // a word operand (not called, no item access)
  bool called = false;
};

class TChecker {
 public:
  TChecker(TAnalysis& a, const TIncludeReader& reader) : a_(a), reader_(reader), v_(TVocabulary::Get()) {}

  void Run(const std::string& path, std::string_view text) {
    // readers keep pointers into the files' texts: the list never moves
    a_.files.reserve(kMaxFiles);
    a_.files.emplace_back(path, text);
    // first pass: the words the program defines, following its includes
    collecting_ = true;
    CollectFile(0);
    // second pass: the warnings, with everything known
    collecting_ = false;
    for (size_t i = 0; i < a_.files.size(); ++i) {
      Enter(i);
      if (a_.files[i].Unbalanced()) {
        const TSourceFile& f = a_.files[i];
        WarnAt(i, {f.UnbalancedLine(), 1}, TWarningKind::kUnbalanced, f.UnbalancedMessage());
        continue;
      }
      for (const auto& [line, message] : labelWarnings_[i]) WarnAt(i, line, TWarningKind::kLabelTwice, message);
      ScanLiterals();
      const char* p = text_;
      ReadSequence(p, text_ + std::strlen(text_));
    }
    std::stable_sort(a_.warnings.begin(), a_.warnings.end(), [](const TWarning& x, const TWarning& y) {
      if (x.file != y.file) return x.file < y.file;
      if (x.place.line != y.place.line) return x.place.line < y.place.line;
      return x.place.col < y.place.col;
    });
    a_.warnings.erase(std::unique(a_.warnings.begin(), a_.warnings.end(),
                                  [](const TWarning& x, const TWarning& y) {
                                    return x.file == y.file && x.place.line == y.place.line &&
                                           x.place.col == y.place.col && x.message == y.message;
                                  }),
                      a_.warnings.end());
  }

 private:
  // ---- files ----

  void Enter(size_t file) {
    file_ = file;
    text_ = a_.files[file].Canonical().c_str();
  }

  void CollectFile(size_t file) {
    const size_t savedFile = file_;
    const char* savedText = text_;
    Enter(file);
    if (!a_.files[file].Unbalanced()) {
      CollectLabels();
      const char* p = text_;
      ReadSequence(p, text_ + std::strlen(text_));
    }
    file_ = savedFile;
    text_ = savedText;
  }

  // 取り込む with a literal name: the file beside the including one.
  void Include(const TArg& arg) {
    if (arg.kind != TItem::kLiteral || a_.files.size() >= kMaxFiles) return;
    std::string name(TrimBlanks(LiteralContent(arg.text)));
    if (name.empty() || name.find('{') != std::string::npos) return;
    std::string native = support::ToNativePath(name);
    if (!native.empty() && native[0] != '/') {
      const std::string& from = a_.files[file_].Name();
      const size_t slash = from.rfind('/');
      if (slash != std::string::npos) native = from.substr(0, slash + 1) + native;
    }
    for (const TSourceFile& f : a_.files)
      if (f.Name() == native) return;
    std::string text;
    if (!reader_(native, text)) return;
    a_.files.emplace_back(native, text);
    labelWarnings_.resize(a_.files.size());
    CollectFile(a_.files.size() - 1);
  }

  // ---- warnings and positions ----

  uint32_t Off(const char* p) const { return static_cast<uint32_t>(p - text_); }

  void WarnAt(size_t file, TPlace place, TWarningKind kind, std::string message) {
    if (collecting_ || a_.files[file].Silenced(place.line)) return;
    a_.warnings.push_back({file, place, kind, std::move(message)});
  }
  void Warn(uint32_t at, TWarningKind kind, std::string message) {
    WarnAt(file_, a_.files[file_].PlaceOfCanonical(at), kind, std::move(message));
  }
  void Warn(const char* p, TWarningKind kind, std::string message) { Warn(Off(p), kind, std::move(message)); }

  // The item as the user wrote it: the source text of its canonical range
  // (up to the end of the character its last byte came from), its first line.
  std::string Written(uint32_t at, uint32_t end) const {
    if (end <= at) return {};
    const TSourceFile& f = a_.files[file_];
    const std::string& src = f.Source();
    const uint32_t s = f.SourceOffset(at);
    const uint32_t last = f.SourceOffset(end - 1);
    const size_t e = last < src.size() ? last + sjis::CharLen(src, last) : src.size();
    if (e <= s) return {};
    std::string_view w = std::string_view(src).substr(s, e - s);
    bool more = false;
    if (const size_t cr = w.find('\r'); cr != std::string_view::npos) {
      more = TrimBlanks(w.substr(cr)).size() > 0;
      w = w.substr(0, cr);
    }
    std::string out(TrimBlanks(w));
    if (more) out += "…";
    return out;
  }

  // ---- what words are ----

  bool IsLabel(std::string_view name) const { return labels_.count(std::string(name)) > 0; }
  bool IsObject(std::string_view name) const {
    return name == kMainWindowWord || objects_.count(std::string(name)) > 0;
  }
  // A word a value reader finds by its exact name.
  bool IsKnownExact(std::string_view name) const {
    const std::string n(name);
    return v_.FindSystemWord(name) || v_.FindFiled(name) || IsObject(name) || labels_.count(n) ||
           variables_.count(n) || dictionaries_.count(n) || callables_.count(n);
  }
  // A word whose items 『AのB』 reads.
  bool HasItems(std::string_view name) const {
    const std::string n(name);
    return IsObject(name) || variables_.count(n) || dictionaries_.count(n) || v_.FindSystemWord(name);
  }

  TCallee Lookup(std::string_view word) const {
    TCallee c;
    if (word.empty()) return c;
    if (const TCommandEntry* e = v_.FindCommand(word)) {
      c.kind = TCallee::kCommand;
      c.command = e;
      c.pattern = e->def->pattern;
      c.patternKnown = true;
      return c;
    }
    const std::string folded = FoldOkurigana(word);
    for (const std::string& n : {folded, std::string(word)}) {
      if (auto it = labels_.find(n); it != labels_.end()) {
        c.kind = TCallee::kLabel;
        c.name = n;
        if (auto pt = labelPatterns_.find(n); pt != labelPatterns_.end()) c.pattern = pt->second;
        c.patternKnown = !unknownPattern_.count(n);
        return c;
      }
      if (auto it = foldedLabels_.find(n); it != foldedLabels_.end()) {
        c.kind = TCallee::kLabel;
        c.name = it->second;
        if (auto pt = labelPatterns_.find(it->second); pt != labelPatterns_.end()) c.pattern = pt->second;
        c.patternKnown = !unknownPattern_.count(it->second);
        return c;
      }
      if (auto it = callables_.find(n); it != callables_.end()) {
        c.kind = TCallee::kOther;
        c.name = n;
        c.pattern = it->second;
        c.patternKnown = it->second != "?";
        return c;
      }
    }
    return c;
  }
  bool Callable(std::string_view word) const { return Lookup(word).kind != TCallee::kNone; }

  // ---- labels ----

  void CollectLabels() {
    const char* p = text_;
    while (*p) {
      if (sjis::IsLead(*p) && p[1]) {
        p += 2;
      } else if (*p == '"' || *p == '`') {
        try {
          frontend::ReadLiteral(p);
        } catch (const frontend::TScanError&) {
          return;
        }
      } else if (*p == '*') {
        DefineLabel(p);
      } else {
        ++p;
      }
    }
  }

  void DefineLabel(const char*& p) {
    const char* star = p;
    const std::string_view name = frontend::ReadLabelDefinition(text_, p);
    if (name.empty()) return;
    const TPlace place = a_.files[file_].PlaceOfCanonical(Off(star));
    const std::string n(name);
    if (auto it = labels_.find(n); it != labels_.end()) {
      const TSymbol& first = a_.symbols[it->second];
      const TPlace at = a_.files[first.file].PlaceOfCanonical(first.at);
      std::string where = first.file == file_ ? std::string() : sjis::Utf8ToSjisLossy(a_.files[first.file].Name()) + "の";
      labelWarnings_[file_].push_back(
          {place, "ラベル「" + n + "」は" + where + std::to_string(at.line) + "行目で定義済みです。二つ目の定義でプログラムは始まりません。"});
      return;
    }
    if (v_.FindFiled(n) || v_.FindSystemWord(n) || n == kMainWindowWord) {
      labelWarnings_[file_].push_back(
          {place, "ラベル「" + n + "」は命令かシステム変数と同じ名前です(既に単語として使われているので定義できません)。"});
      return;
    }
    labels_.emplace(n, a_.symbols.size());
    a_.symbols.push_back({n, TSymbolKind::kLabel, file_, Off(star), Off(p)});
  }

  void LabelUse(const TArg& arg, std::string_view command) {
    if (!arg.present) return;
    std::string name = arg.kind == TItem::kLiteral ? LiteralContent(arg.text) : arg.text;
    if (arg.kind != TItem::kWord && arg.kind != TItem::kLiteral) return;
    if (name.empty()) return;  // an empty name switches a handler off
    if (IsLabel(name)) {
      if (!collecting_) a_.references.push_back({name, file_, arg.at, arg.end});
      return;
    }
    Warn(arg.at, TWarningKind::kUndefinedLabel,
         "ラベル「" + name + "」は定義されていません(「" + std::string(command) + "」の行き先)。");
  }

  // ---- definitions ----

  void DefineVariable(std::string_view name, uint32_t at, uint32_t end) {
    if (!collecting_ || name.empty() || IsKnownExact(name)) return;
    variables_.insert(std::string(name));
    a_.symbols.push_back({std::string(name), TSymbolKind::kVariable, file_, at, end});
  }
  void DefineDictionary(std::string_view name, uint32_t at, uint32_t end) {
    if (!collecting_ || name.empty() || IsKnownExact(name)) return;
    dictionaries_.insert(std::string(name));
    a_.symbols.push_back({std::string(name), TSymbolKind::kDictionary, file_, at, end});
  }
  void DefineObject(std::string name, int kind, uint32_t at, uint32_t end) {
    if (!collecting_ || name.empty() || objects_.count(name)) return;
    objects_.emplace(name, kind);
    a_.symbols.push_back({std::move(name), TSymbolKind::kObject, file_, at, end, kind});
  }
  void DefineCallable(std::string name, std::string pattern) {
    if (!collecting_ || name.empty()) return;
    if (callables_.emplace(name, std::move(pattern)).second) callableOrder_.push_back(std::move(name));
  }

  std::string ArgName(const TArg& a) const {
    return a.kind == TItem::kLiteral ? std::string(TrimBlanks(LiteralContent(a.text))) : a.text;
  }

  // ---- the sentence reader ----

  void LineBreak(const char*& p) { frontend::ReadLineNumber(p); }

  std::string_view Literal(const char*& p) {
    const char* s = p;
    try {
      return frontend::ReadLiteral(p);
    } catch (const frontend::TScanError& e) {
      Warn(s, TWarningKind::kUnbalanced, e.what());
      p = s + std::strlen(s);
      return {};
    }
  }
  std::string_view Parenthesised(const char*& p) {
    const char* s = p;
    try {
      return frontend::ReadParenthesised(p);
    } catch (const frontend::TScanError& e) {
      Warn(s, TWarningKind::kUnbalanced, e.what());
      p = s + std::strlen(s);
      return {};
    }
  }

  // The end of the sentence at p: literals and parenthesised parts whole, an
  // "&" at the end of a line joins the next line.
  const char* SentenceEnd(const char* p, const char* end) {
    while (*p && p < end && *p != '\r' && *p != '\n' && *p != ';') {
      if (*p == '"' || *p == '`') {
        Literal(p);
      } else if (*p == '(') {
        Parenthesised(p);
      } else if (*p == '&') {
        const char* q = p + 1;
        while (*q == ' ' || *q == '\t') ++q;
        if (*q == '\r' || *q == '\n') {
          p = q;
          LineBreak(p);
          continue;
        }
        ++p;
      } else {
        p += sjis::CharLenZ(p);
      }
    }
    return p;
  }

  void ReadSequence(const char*& p, const char* end) {
    // blocks inside blocks are read to a depth no program needs; deeper ones
    // are passed over whole
    if (depth_ >= kMaxDepth) {
      p = end;
      return;
    }
    struct TDeeper {
      explicit TDeeper(int& d) : d_(d) { ++d_; }
      ~TDeeper() { --d_; }
      int& d_;
    } deeper(depth_);
    TItems items;
    for (;;) {
      SkipBlanks(p);
      if (p >= end || *p == 0) {
        Flush(items, p, end);
        return;
      }
      const char c = *p;
      if (c == '\r' || c == '\n') {
        const bool continued = p > text_ && p[-1] == ',';
        LineBreak(p);
        if (!continued) Flush(items, p, end);
        continue;
      }
      if (c == ';') {
        ++p;
        Flush(items, p, end);
        continue;
      }
      if (c == '*') {
        while (*p && *p != '\r' && *p != '\n') ++p;
        continue;
      }
      if (c == '?') {
        ++p;
        QuickForm(items, p, end);
        continue;
      }
      TItem item;
      item.at = Off(p);
      bool isWord = false;
      if (!ReadItem(items, item, p, end, isWord)) continue;
      item.end = Off(p);
      ActOnItem(items, std::move(item), isWord, p, end);
    }
  }

  // Reads the item at p; false when the step is over without one.
  bool ReadItem(TItems& items, TItem& item, const char*& p, const char* end, bool& isWord) {
    const char c = *p;
    switch (c) {
      case '"':
      case '`': {
        item.kind = TItem::kLiteral;
        item.text = Literal(p);
        if (item.text.empty()) return false;
        SkipSpaces(p);
        if (*p == '&')
          Continuation(item.text, p);
        else
          item.text += ReadWord(p);
        return true;
      }
      case '#': {
        item.kind = TItem::kElement;
        std::string name;
        if (!items.empty()) {
          name = items.back().text;
          item.at = items.back().at;
          items.pop_back();
        }
        ++p;
        item.text = name + "#" + Index(p);
        SkipSpaces(p);
        if (*p == '#') {
          ++p;
          item.text += "#" + Index(p);
        }
        if (*p && !sjis::IsDelimiter(*p)) item.text += ReadWord(p);
        return true;
      }
      case '$':
      case '+':
      case '-':
      case '0': case '1': case '2': case '3': case '4':
      case '5': case '6': case '7': case '8': case '9': {
        item.kind = TItem::kNumber;
        const char* s = p;
        item.text = frontend::ReadNumber(p);
        if (p == s) ++p;  // never stand still
        SkipSpaces(p);
        while (sjis::IsOperator(*p)) {
          while (sjis::IsOperator(*p)) item.text += *p++;
          SkipSpaces(p);
          item.text += frontend::ReadNumber(p);
          SkipSpaces(p);
        }
        if (*p != '\r' && *p != '\n' && *p != ',' && *p != ';' && *p != '\xA4') item.text += ReadWord(p);
        return true;
      }
      case '(': {
        item.kind = TItem::kParen;
        const char* s = p;
        Parenthesised(p);
        item.text.assign(s, p);
        item.text += ReadWord(p);
        return true;
      }
      default: {
        std::string_view w = ReadWord(p);
        if (w.empty()) {
          std::string b(p, sjis::CharLenZ(p));
          std::string msg = "\"" + b + "\"は、文法が正しくないため、実行できません。";
          if (*p == '&') msg += "\"&\"は、文字列との連結に使います。";
          else if (sjis::IsOperator(*p)) msg += "\"" + b + "\"は、計算式で使います。";
          Warn(p, TWarningKind::kSyntax, msg);
          while (*p && *p != '\r' && *p != '\n' && p < end) p += sjis::CharLenZ(p);
          items.clear();
          return false;
        }
        if (w == "そして") {
          Flush(items, p, end);
          return false;
        }
        item.text = w;
        isWord = true;
        return true;
      }
    }
  }

  std::string Index(const char*& p) {
    if (*p != '(') return std::string(ReadWord(p));
    const char* s = p;
    Parenthesised(p);
    return std::string(s, p);
  }

  // The continuation of an item after "&": literals and words joined.
  void Continuation(std::string& text, const char*& p) {
    while (*p == '&') {
      ++p;
      SkipBlanks(p);
      if (*p == '\r' || *p == '\n') {
        LineBreak(p);
        SkipBlanks(p);
      }
      text += '&';
      if (*p == '"' || *p == '`') {
        text += Literal(p);
        SkipSpaces(p);
        if (*p != '&') text += ReadWord(p);
      } else {
        text += ReadWord(p);
      }
    }
  }

  void ActOnItem(TItems& items, TItem item, bool isWord, const char*& p, const char* end) {
    const char* after = p;
    SkipBlanks(p);
    if (*p == '=') {
      ++p;
      Assign(items, item, p, end);
      return;
    }
    if (*p == '&' && p[1] != '&') {
      Continuation(item.text, p);
      item.kind = TItem::kChain;
      item.end = Off(p);
      items.push_back(std::move(item));
      return;
    }
    if (EndsWithChar(item.text, kNo)) {
      items.push_back(std::move(item));
      return;
    }
    if (EndsWithChar(item.text, kHa)) {
      item.text.resize(item.text.size() - kHa.size());
      Assign(items, item, p, end);
      return;
    }
    if (EndsWithChar(item.text, kKai)) {
      ReadBlock(items, p, end);
      return;
    }
    if (EndsWithChar(item.text, kNoToki)) {
      ReadBlock(items, p, end);
      return;
    }
    if (EndsWithChar(item.text, kTe)) {
      TCallee callee = Lookup(item.text);
      if (callee.kind != TCallee::kNone) {
        if (*after == '(') {
          p = after;
          CallWithParens(items, item, callee, p, end, true);
        } else {
          Execute(items, item, callee, p, end, false);
        }
        return;
      }
    }
    const std::string folded = FoldOkurigana(item.text);
    if (item.text == "もし" || folded == "繰返" || folded == "反復" || folded == "ループ") {
      items.push_back(std::move(item));
      Flush(items, p, end);
      return;
    }
    if (isWord && *p == '(') {
      TCallee callee = Lookup(item.text);
      if (callee.kind != TCallee::kNone) {
        p = after;
        CallWithParens(items, item, callee, p, end, false);
        return;
      }
    }
    items.push_back(std::move(item));
    if (*p == 0) Flush(items, p, end);
  }

  // 関数(…): the arguments bound by position; at the sentence end the result
  // goes to それ, otherwise it is an item with the particle that follows.
  void CallWithParens(TItems& items, const TItem& word, const TCallee& callee, const char*& p, const char* end,
                      bool teForm) {
    const char* open = p;
    std::string_view inner = Parenthesised(p);
    const size_t count = CountArguments(inner);
    if (callee.kind == TCallee::kLabel && !collecting_)
      a_.references.push_back({callee.name, file_, word.at, Off(open)});
    if (callee.patternKnown) {
      const std::vector<std::string> slots = PatternSlots(callee.pattern);
      const std::string name = callee.command ? callee.command->folded : callee.name;
      if (count > slots.size())
        Warn(word.at, TWarningKind::kSurplus,
             "「" + name + "」の引数は" + std::to_string(slots.size()) + "個(" + Shown(callee.pattern) + ")ですが、" +
                 std::to_string(count) + "個あります。余った引数は次の命令の引数になります。");
      else if (slots.size() > count + 1)
        Warn(word.at, TWarningKind::kBinding,
             "「" + name + "」の引数が足りません(" + Shown(callee.pattern) + ")。");
    }
    SkipSpaces(p);
    if (teForm || *p == 0 || *p == '\r' || *p == '\n' || *p == ';' || p >= end) return;
    TItem result;
    result.kind = TItem::kResult;
    result.at = word.at;
    result.text = "`?`" + std::string(ReadWord(p));
    result.end = Off(p);
    items.push_back(std::move(result));
  }

  // The arguments of a parenthesised list: separated by commas and line
  // breaks (a line break after "&" goes on with the same argument).
  static size_t CountArguments(std::string_view inner) {
    const std::string z(inner);
    const char* q = z.c_str();
    size_t count = 0;
    auto separators = [&] {
      for (;;) {
        if (*q == ',' || *q == ' ' || *q == '\t') ++q;
        else if (*q == '\r' || *q == '\n') frontend::ReadLineNumber(q);
        else return;
      }
    };
    separators();
    while (*q) {
      ++count;
      for (;;) {
        while (*q && *q != ',' && *q != '\r' && *q != '\n') {
          const char* s = q;
          try {
            if (*q == '"' || *q == '`') frontend::ReadLiteral(q);
            else if (*q == '(') frontend::ReadParenthesised(q);
            else q += sjis::CharLenZ(q);
          } catch (const frontend::TScanError&) {
            q = s + std::strlen(s);
          }
        }
        const char* back = q;
        while (back > z.c_str() && (back[-1] == ' ' || back[-1] == '\t')) --back;
        if ((*q == '\r' || *q == '\n') && back > z.c_str() && back[-1] == '&') {
          frontend::ReadLineNumber(q);
          continue;
        }
        break;
      }
      separators();
    }
    return count;
  }

  static std::string Shown(const std::string& pattern) { return pattern.empty() ? "引数なし" : pattern; }

  // The sentence end: the last item is the command.
  void Flush(TItems& items, const char*& p, const char* end) {
    if (items.empty()) return;
    TItem w = std::move(items.back());
    items.pop_back();
    TCallee callee = Lookup(w.text);
    if (callee.kind != TCallee::kNone) {
      Execute(items, w, callee, p, end, true);
      items.clear();
      return;
    }
    // an event named after an object: invoked on it
    if (!items.empty() && v_.IsInvokableEvent(w.text)) {
      items.clear();
      return;
    }
    items.clear();
    if (!HasItems(w.text) || w.kind != TItem::kWord) UnknownWord(w);
  }

  void UnknownWord(const TItem& w) {
    if (collecting_) return;
    const std::string written = Written(w.at, w.end);
    std::vector<std::string> guesses;
    // a particle written against the command: 「A」を表示, Aを表示
    std::string_view tail = w.text;
    size_t from = 0;
    if (w.kind == TItem::kLiteral && !tail.empty()) {
      // after the literal
      const std::string z(tail);
      const char* q = z.c_str();
      try {
        frontend::ReadLiteral(q);
        from = static_cast<size_t>(q - z.c_str());
      } catch (const frontend::TScanError&) {
      }
    }
    for (size_t i = from; i < tail.size(); i += sjis::CharLen(tail, i)) {
      for (std::string_view particle : kGluedParticles) {
        if (tail.substr(i, particle.size()) != particle) continue;
        std::string_view rest = tail.substr(i + particle.size());
        if (!rest.empty() && Callable(rest)) {
          // the written text up to the particle, a blank, the command
          const std::string head = written.substr(0, written.size() >= rest.size() ? written.size() - rest.size() : 0);
          guesses.push_back(head + "、" + std::string(rest));
        }
      }
      if (!guesses.empty()) break;
    }
    if (guesses.empty() && w.kind == TItem::kWord) guesses = Nearest(w.text);
    std::string msg = "「" + written + "」は未定義の命令です。";
    if (!guesses.empty()) {
      msg += "もしかして: ";
      for (size_t i = 0; i < guesses.size(); ++i) msg += (i ? "、" : "") + guesses[i];
    }
    Warn(w.at, TWarningKind::kUnknownWord, msg);
  }

  // The names of the word table nearest to a word (up to three).
  std::vector<std::string> Nearest(const std::string& word) const {
    const std::string folded = FoldOkurigana(word);
    const size_t chars = sjis::CharCount(word), foldedChars = sjis::CharCount(folded);
    // a near name differs in one character (two in longer words), and in
    // fewer characters than the word has
    auto near = [](size_t d, size_t n) { return d <= (n <= 4 ? 1u : 2u) && d < n; };
    if (chars <= 1) return {};
    struct TGuess {
      size_t distance;
      size_t order;
      std::string name;
    };
    std::vector<TGuess> found;
    size_t order = 0;
    auto consider = [&](const std::string& name, const std::string& foldedName) {
      ++order;
      const size_t d = CharDistance(word, name), df = CharDistance(folded, foldedName);
      size_t best = SIZE_MAX;
      if (near(d, chars)) best = d;
      if (near(df, foldedChars)) best = std::min(best, df);
      if (best == SIZE_MAX) return;
      for (TGuess& g : found)
        if (g.name == name) return;
      found.push_back({best, order, name});
    };
    for (const TCommandEntry& c : v_.Commands()) consider(c.def->name, c.folded);
    for (const TSymbol& sym : a_.symbols)
      if (sym.kind == TSymbolKind::kLabel) consider(sym.name, FoldOkurigana(sym.name));
    for (const std::string& name : callableOrder_) consider(name, FoldOkurigana(name));
    std::sort(found.begin(), found.end(), [](const TGuess& x, const TGuess& y) {
      return x.distance != y.distance ? x.distance < y.distance : x.order < y.order;
    });
    std::vector<std::string> out;
    for (size_t i = 0; i < found.size() && i < 3; ++i) out.push_back(found[i].name);
    return out;
  }

  // Binds the items to the slots as the binder does. Returns the arguments
  // by slot; the items no slot took stay in `items`. False when binding
  // fails (then warned).
  bool Bind(TItems& items, const std::vector<std::string>& slots, const std::string& name, const std::string& pattern,
            const TItem& at, std::vector<TArg>& args) {
    const size_t n = slots.size();
    args.assign(n, TArg{});
    TItems work = items;
    bool omitted = false;
    if (n == work.size() + 1) {
      TItem sore;
      sore.text = "それ" + slots[0];
      sore.at = sore.end = at.at;
      work.insert(work.begin(), std::move(sore));
      omitted = true;
    }
    if (n > work.size()) {
      Warn(at.at, TWarningKind::kBinding,
           "「" + name + "」命令の引数が足りません(" + Shown(pattern) + "の形式で指定します)。");
      items.clear();
      return false;
    }
    for (size_t k = n; k-- > 0;) {
      const std::string& particle = slots[k];
      size_t taken = work.size();
      for (size_t i = work.size(); i-- > 0;) {
        std::string_view t = work[i].text;
        std::string_view tail = t.size() <= particle.size() ? t : t.substr(t.size() - particle.size());
        if (ParticleMatches(tail, particle)) {
          taken = i;
          break;
        }
      }
      if (taken == work.size()) {
        Warn(at.at, TWarningKind::kBinding,
             "「" + name + "」命令の引数に「" + particle + "」の付いたものがありません(" + Shown(pattern) +
                 "の形式で指定します)。");
        items.clear();
        return false;
      }
      TItem& it = work[taken];
      TArg& arg = args[k];
      arg.text = it.text.substr(0, it.text.size() >= particle.size() ? it.text.size() - particle.size() : 0);
      arg.at = it.at;
      arg.end = it.end;
      arg.kind = it.kind;
      arg.present = !(omitted && taken == 0);
      if (omitted && taken == 0) omitted = false;  // それ is taken
      work.erase(work.begin() + static_cast<ptrdiff_t>(taken));
    }
    // the placeholder それ that no slot took is no item of the sentence
    if (omitted && !work.empty()) work.erase(work.begin());
    items = std::move(work);
    return true;
  }

  // Runs a command, label or imported function with the items before it. At
  // a sentence end, items no slot took are reported.
  void Execute(TItems& items, const TItem& word, const TCallee& callee, const char*& p, const char* end,
               bool sentenceEnd) {
    std::vector<TArg> args;
    const std::string name = callee.command ? callee.command->folded : callee.name;
    if (callee.kind == TCallee::kLabel && !collecting_) a_.references.push_back({callee.name, file_, word.at, word.end});
    bool bound = true;
    if (callee.patternKnown)
      bound = Bind(items, PatternSlots(callee.pattern), name, callee.pattern, word, args);
    else
      items.clear();
    // a construct's block may run the items no slot took (at a line break
    // before the block); what is left then is reported
    if (callee.kind == TCallee::kCommand) Special(*callee.command, bound ? &args : nullptr, items, p, end);
    if (bound && sentenceEnd && !items.empty()) Surplus(items, name, callee.pattern);
  }

  void Surplus(const TItems& left, const std::string& name, const std::string& pattern) {
    const TItem& first = left.front();
    const size_t slots = PatternSlots(pattern).size();
    std::string msg = "「" + name + "」命令の引数は" + std::to_string(slots) + "個(" + Shown(pattern) + ")なので、「" +
                      Written(first.at, first.end) + "」が余ります。命令が実行された後で「引数が多いです」のエラーになります。";
    if (EndsWithChar(first.text, kNo))
      msg += "「の」で終わる語は次の語とは別の引数になります。項目を引数にするには「(Aの B)を」のように括弧で囲むか、先に変数に代入してください。";
    Warn(first.at, TWarningKind::kSurplus, msg);
  }

  // What particular commands do besides binding: read a block, include a
  // file, name a label, define a word.
  void Special(const TCommandEntry& c, const std::vector<TArg>* args, TItems& left, const char*& p,
               const char* end) {
    const TSpecialDef* d = SpecialOf(c);
    const TSpecial special = d ? d->special : TSpecial::kNone;
    auto arg = [&](size_t i) -> const TArg* { return args && i < args->size() ? &(*args)[i] : nullptr; };
    auto nameArg = [&](size_t i) -> const TArg* {
      const TArg* a = arg(i);
      return a && a->present && (a->kind == TItem::kWord || a->kind == TItem::kLiteral) ? a : nullptr;
    };
    auto wordArg = [&](size_t i) -> const TArg* {
      const TArg* a = arg(i);
      return a && a->present && a->kind == TItem::kWord ? a : nullptr;
    };
    if (special == TSpecial::kMoshi) {
      Moshi(left, p, end);
      return;
    }
    if (special == TSpecial::kLoop || special == TSpecial::kRepeat) {
      if (special == TSpecial::kRepeat)
        if (const TArg* a = wordArg(0)) DefineVariable(a->text, a->at, a->end);
      ReadBlock(left, p, end);
      return;
    }
    if (!args) return;
    if (d && d->labelSlot >= 0)
      if (const TArg* a = arg(static_cast<size_t>(d->labelSlot))) LabelUse(*a, c.def->name);
    switch (special) {
      case TSpecial::kInclude:
        if (const TArg* a = arg(0); a && collecting_) Include(*a);
        break;
      case TSpecial::kDefine: {
        const TArg* label = arg(0);
        const TArg* pattern = arg(1);
        if (collecting_ && label && pattern && pattern->kind == TItem::kLiteral) {
          const std::string name = ArgName(*label);
          // a label given two different patterns binds by whichever ran last:
          // the check cannot tell which, and binds none of its calls
          std::string given = frontend::FoldText(LiteralContent(pattern->text));
          auto [it, added] = labelPatterns_.emplace(name, given);
          if (!added && it->second != given) unknownPattern_.insert(name);
          const std::string folded = FoldOkurigana(name);
          if (folded != name) foldedLabels_.emplace(folded, name);
        }
        break;
      }
      case TSpecial::kRename:
        if (const TArg* names = arg(1); names && names->kind == TItem::kLiteral) Rename(LiteralContent(names->text));
        break;
      case TSpecial::kImport:
        if (const TArg* n = arg(2); n && n->kind == TItem::kLiteral) {
          const TArg* decl = arg(1);
          std::string pattern = "?";
          if (decl && decl->kind == TItem::kLiteral) {
            const std::string text = LiteralContent(decl->text);
            const size_t open = text.find('(');
            pattern = open == std::string::npos ? std::string() : text.substr(open + 1);
            if (!pattern.empty() && pattern.back() == ')') pattern.pop_back();
          }
          DefineCallable(ArgName(*n), pattern);
        }
        break;
      case TSpecial::kImportTyped:
        if (const TArg* n = arg(3); n && n->kind == TItem::kLiteral) {
          const TArg* pattern = arg(2);
          DefineCallable(ArgName(*n),
                         pattern && pattern->kind == TItem::kLiteral ? LiteralContent(pattern->text) : "?");
        }
        break;
      case TSpecial::kMake:
        if (const TArg* a = nameArg(0)) {
          const std::string name = ArgName(*a);
          const int kind = gui::KindNameEndsWith(name);
          DefineObject(name, kind < 0 ? gui::kMenu : kind, a->at, a->end);
        }
        break;
      case TSpecial::kCreate:
        if (const TArg* a = nameArg(1)) {
          const TArg* kind = arg(2);
          DefineObject(ArgName(*a), kind ? gui::KindOfWord(ArgName(*kind)) : -1, a->at, a->end);
        }
        break;
      case TSpecial::kMenu:
        if (const TArg* a = nameArg(0)) DefineObject(ArgName(*a), gui::kMenu, a->at, a->end);
        break;
      case TSpecial::kPut:
      case TSpecial::kRetype:
        if (const TArg* a = wordArg(0)) DefineVariable(a->text, a->at, a->end);
        break;
      case TSpecial::kGet:
        if (const TArg* a = wordArg(2)) DefineVariable(a->text, a->at, a->end);
        break;
      case TSpecial::kDictionary:
        if (const TArg* a = wordArg(0)) DefineDictionary(a->text, a->at, a->end);
        break;
      case TSpecial::kCopy:
        // the names are taken as written; a command is found under its filed name
        if (const TArg* from = wordArg(0); from && collecting_)
          if (const TArg* to = wordArg(1)) {
            if (const TCommandEntry* e = v_.FindFiled(from->text))
              DefineCallable(to->text, e->def->pattern);
            else if (IsLabel(from->text))
              DefineCallable(to->text, "?");
            else
              DefineVariable(to->text, to->at, to->end);
          }
        break;
      default:
        break;
    }
    // arguments that read an item but were written as one word
    if (!collecting_ && !(d && d->takesNames))
      for (const TArg& a : *args)
        if (a.present && a.kind == TItem::kWord) NoBlank(a.text, a.at);
  }

  // 名義変更's argument (an argument pattern, then a name): its last word is a
  // command from now on.
  void Rename(const std::string& names) {
    std::string s = frontend::FoldText(names);
    if (!s.empty() && s.back() == ';') s.pop_back();
    std::vector<std::string> tokens;
    std::string word;
    for (size_t i = 0;; i += sjis::CharLen(s, i)) {
      if (i >= s.size() || s[i] == ' ' || s[i] == ',' || s[i] == '\t') {
        if (word.empty()) break;
        tokens.push_back(std::move(word));
        word.clear();
        if (i >= s.size()) break;
      } else {
        word.append(s, i, sjis::CharLen(s, i));
      }
    }
    if (tokens.empty()) return;
    std::string pattern;
    for (size_t i = 0; i + 1 < tokens.size(); ++i) pattern += (i ? "," : "") + tokens[i];
    DefineCallable(tokens.back(), pattern);
  }

  // もし: the condition up to its terminator, then the blocks.
  void Moshi(TItems& left, const char*& p, const char* end) {
    auto atTerminator = [](const char* q) {
      return StartsWith(q, "ならば") || StartsWith(q, "なら") || StartsWith(q, "違えば") || StartsWith(q, "でなければ");
    };
    SkipBlanks(p);
    const char* start = p;
    const char* q = p;
    for (;;) {
      if (*q == 0 || q >= end) {
        Warn(start, TWarningKind::kSyntax, "条件分岐の終端文字を認識できませんでした。(「もし」の後に「ならば」がありません)");
        p = q;
        return;
      }
      if (atTerminator(q)) break;
      if (*q == '"' || *q == '`') {
        Literal(q);
        continue;
      }
      if (*q == '\r' || *q == '\n') {
        LineBreak(q);
        SkipBlanks(q);
        if (!atTerminator(q)) {
          Warn(start, TWarningKind::kSyntax,
               "条件分岐の終端文字を認識できませんでした。(「もし」の行の終わりか次の行の初めに「ならば」が要ります)");
          p = q;
          return;
        }
        break;
      }
      q += sjis::CharLenZ(q);
    }
    p = q;
    Branch(left, true, p, end);
  }

  // The then and else blocks; the items left before them run at a line break
  // before a block.
  void Branch(TItems& left, bool checkKeyword, const char*& p, const char* end) {
    SkipBlanks(p);
    if (*p == '\r' || *p == '\n') {
      LineBreak(p);
      SkipBlanks(p);
    }
    bool readThen = true;
    if (checkKeyword) {
      readThen = StartsWith(p, "なら");
      if (readThen) {
        ReadWord(p);
        SkipBlanks(p);
      }
    }
    if (readThen) {
      ReadBlock(left, p, end);
      SkipBlanks(p);
      if (*p == ';') {
        ++p;
        SkipBlanks(p);
      }
      while (*p == '\r' || *p == '\n') {
        LineBreak(p);
        SkipBlanks(p);
      }
    }
    if (StartsWith(p, "違") || StartsWith(p, "でなければ")) {
      ReadWord(p);
      SkipBlanks(p);
      if (StartsWith(p, "もし"))
        Warn(p, TWarningKind::kSyntax, "もしを多重構造にするときは、()で範囲を括ってください。");
      ReadBlock(left, p, end);
    }
  }

  void QuickForm(TItems& items, const char*& p, const char* end) {
    SkipBlanks(p);
    if (*p == '"' || *p == '`') {
      Literal(p);
      return;
    }
    if (items.empty()) {
      Warn(p - 1, TWarningKind::kSyntax, "\"?\"は、文法が正しくないため、実行できません。");
      return;
    }
    items.pop_back();
    SkipBlanks(p);
    if (*p == '\r' || *p == '\n') {
      LineBreak(p);
      SkipBlanks(p);
    }
    const bool keyword =
        StartsWith(p, "ならば") || StartsWith(p, "違") || StartsWith(p, "なら") || StartsWith(p, "でなければ");
    Branch(items, keyword, p, end);
  }

  // A block: a parenthesised group or the rest of the sentence; a line
  // break before it first runs the items pending before it.
  void ReadBlock(TItems& items, const char*& p, const char* end) {
    SkipBlanks(p);
    if (*p == '\r' || *p == '\n') {
      const bool continued = p > text_ && p[-1] == ',';
      LineBreak(p);
      if (!continued) Flush(items, p, end);
      SkipBlanks(p);
    }
    if (p >= end) return;
    if (*p == '(') {
      const char* open = p;
      Parenthesised(p);
      if (p <= open + 1) return;
      const char* q = open + 1;
      ReadSequence(q, p - 1);
      return;
    }
    const char* s = p;
    const char* e = SentenceEnd(p, end);
    const char* q = s;
    ReadSequence(q, e);
    p = e;
  }

  // ---- assignments ----

  void Assign(TItems& items, const TItem& target, const char*& p, const char* end) {
    SkipBlanks(p);
    const char* vs = p;
    const char* ve = SentenceEnd(p, end);
    p = ve;
    if (!items.empty()) {
      const TItem base = items.back();
      items.pop_back();
      if (!EndsWithChar(base.text, kNo)) {
        Warn(base.at, TWarningKind::kSyntax,
             "代入「" + target.text + "は」の前の「" + Written(base.at, base.end) +
                 "」が「の」で終わっていないので、この代入は実行時にエラーになります(『オブジェクトの、項目名は、値』の形)。");
        return;
      }
      const std::string baseName = base.text.substr(0, base.text.size() - kNo.size());
      AssignItem(baseName, base, target, vs, ve);
      return;
    }
    std::string name = target.text;
    if (target.kind == TItem::kElement) name = name.substr(0, name.find('#'));
    if (target.kind == TItem::kWord || target.kind == TItem::kElement) {
      if (!collecting_) SystemWordTarget(name, target);
      DefineVariable(name, target.at, target.end);
    }
    if (!collecting_) CheckValue(vs, ve, name + "は、");
  }

  void SystemWordTarget(const std::string& name, const TItem& target) {
    if (const TSystemWordDef* d = v_.FindSystemWord(name)) {
      if (d->readOnly) {
        Warn(target.at, TWarningKind::kSystemWord, "「" + name + "」は読取専用のシステム変数です。代入すると実行時にエラーになります。");
        return;
      }
      for (const char* s : kSettings)
        if (name == s) return;
      Warn(target.at, TWarningKind::kSystemWord,
           "「" + name + "」はシステム変数の名前です。代入するとその意味が変わります。自分の変数には別の名前を付けてください。");
      return;
    }
    if (v_.FindFiled(name) && name != "作業フォルダ") {
      Warn(target.at, TWarningKind::kSystemWord, "「" + name + "」は命令の名前なので代入できません(予約語です)。");
      return;
    }
    if (IsLabel(name)) Warn(target.at, TWarningKind::kSystemWord, "「" + name + "」はラベルなので代入できません。");
  }

  // Aの、Bは、V: an object's property (an event property takes a label), a
  // dictionary's item, or a key of a key=value list.
  void AssignItem(const std::string& baseName, const TItem& base, const TItem& key, const char* vs, const char* ve) {
    const int property = v_.PropertyIndex(key.text);
    const bool event = property >= 0 && gui::SlotOfProperty(property) >= 0;
    if (!IsObject(baseName) && !event) {
      if (!variables_.count(baseName) && !v_.FindSystemWord(baseName)) DefineDictionary(baseName, base.at, base.end);
      if (!collecting_) CheckValue(vs, ve, baseName + "の、" + key.text + "は、");
      return;
    }
    if (event) {
      std::string_view v = TrimBlanks(std::string_view(vs, static_cast<size_t>(ve - vs)));
      if (v.empty() || v == "\"\"" || v == "``") return;
      std::string z(v);
      const char* q = z.c_str();
      std::string_view w = ReadWord(q);
      if (w.empty() || *q != 0) return;  // program text of its own
      if (IsLabel(w)) {
        if (!collecting_) a_.references.push_back({std::string(w), file_, Off(vs), Off(vs) + static_cast<uint32_t>(w.size())});
        return;
      }
      if (Callable(w)) return;  // a command as the handler's text
      if (variables_.count(std::string(w)))
        Warn(vs, TWarningKind::kUndefinedLabel, "「" + std::string(w) + "」は変数です。イベントにはラベルを指定してください。");
      else
        Warn(vs, TWarningKind::kUndefinedLabel,
             "ラベル「" + std::string(w) + "」は定義されていません(「" + key.text + "」の行き先)。");
      return;
    }
    if (!collecting_) CheckValue(vs, ve, baseName + "の、" + key.text + "は、");
  }

  // The value of an assignment: one operand, then operands joined with "&"
  // or an expression; whatever follows is never read.
  void CheckValue(const char* vs, const char* ve, const std::string& target) {
    const char* p = vs;
    SkipBlanks(p);
    if (p >= ve) return;
    TTerm first = Term(p, ve);
    if (!first.word.empty()) {
      if (IsLabel(first.word) && !variables_.count(std::string(first.word)))
        Warn(first.at, TWarningKind::kLabelAsValue,
             "「" + std::string(first.word) +
                 "」はラベルです。値として使うとそのラベルが実行され、その結果(それ)が代入されます。");
      else
        NoBlank(first.word, Off(first.at));
    }
    for (;;) {
      SkipBlanks(p);
      if (p >= ve || *p == 0 || *p == '\r' || *p == '\n' || *p == ';') return;
      if (*p == '&' && p[1] != '&') {
        ++p;
        SkipBlanks(p);
        if (*p == '\r' || *p == '\n') {
          LineBreak(p);
          SkipBlanks(p);
        }
        Term(p, ve);
        continue;
      }
      if (sjis::IsOperator(*p)) {
        if (const char* rest = Expression(p, ve)) IgnoredRest(vs, rest, ve, target);
        return;
      }
      IgnoredRest(vs, p, ve, target);
      return;
    }
  }

  void IgnoredRest(const char* vs, const char* rest, const char* ve, const std::string& target) {
    const std::string read = Written(Off(vs), Off(rest));
    const std::string ignored = Written(Off(rest), Off(ve));
    std::string msg = "代入される値は「" + Cut(read) + "」までで、その後の「" + Cut(ignored) + "」は読まれずに捨てられます。";
    // the rest ends with a command: the sentence meant to assign its result
    std::string last;
    {
      std::string z(rest, static_cast<size_t>(ve - rest));
      const char* q = z.c_str();
      while (*q) {
        SkipBlanks(q);
        if (*q == '"' || *q == '`') {
          try {
            frontend::ReadLiteral(q);
          } catch (const frontend::TScanError&) {
            break;
          }
          last.clear();
          continue;
        }
        std::string_view w = ReadWord(q);
        if (w.empty()) {
          if (*q) q += sjis::CharLenZ(q);
          last.clear();
          continue;
        }
        last = w;
      }
    }
    if (!last.empty() && Callable(last))
      msg += "命令の結果を代入するなら、先に「" + Cut(Written(Off(vs), Off(ve)), 30) + "」を実行し、次の文で「" + target +
             "それ」と書いてください。";
    else
      msg += "値が一つの項目なら「Aの 鍵」や「Aの (「鍵」)」のように書き、つなぐなら「&」を使ってください。";
    Warn(rest, TWarningKind::kIgnoredRest, msg);
  }

  // The rest of an expression from an operator; the first operand that
  // follows an operand directly is never read: its position, else nullptr.
  const char* Expression(const char*& p, const char* ve) {
    bool operand = true;  // an operand is expected after the operator
    while (sjis::IsOperator(*p)) {
      ++p;
      if (sjis::IsOperator(*p) && std::strchr("&<=>|", p[-1]) && std::strchr("&<=>|", *p)) ++p;
      break;
    }
    for (;;) {
      SkipBlanks(p);
      if (p >= ve || *p == 0 || *p == '\r' || *p == '\n' || *p == ';') return nullptr;
      if (operand) {
        if (*p == '+' || *p == '-') {
          ++p;
          continue;
        }
        if (sjis::IsOperator(*p)) return nullptr;  // an operator out of place fails at run time
        if (*p == '(')
          Parenthesised(p);
        else
          Term(p, ve);
        operand = false;
      } else {
        if (!sjis::IsOperator(*p)) return p;
        const char c = *p++;
        if (std::strchr("&<=>|", c) && *p && std::strchr("&<=>|", *p)) ++p;
        operand = true;
      }
    }
  }

  // One operand as the value reader reads it.
  TTerm Term(const char*& p, const char* ve) {
    TTerm t;
    SkipBlanks(p);
    t.at = p;
    const char c = *p;
    if (c == '"' || c == '`') {
      Literal(p);
      return t;
    }
    if (c == '$' || sjis::IsDigit(c)) {
      const char* s = p;
      frontend::ReadNumber(p);
      if (p == s) ++p;
      return t;
    }
    if (c == '(') {
      Parenthesised(p);
      return t;
    }
    if (c == '-') {
      ++p;
      Term(p, ve);
      return t;
    }
    std::string_view w = ReadWord(p);
    if (w.empty()) return t;
    if (*p == '(' && Callable(w)) {
      Parenthesised(p);
      t.called = true;
      return t;
    }
    if (EndsWithChar(w, kNo) && w.size() > kNo.size() && !IsKnownExact(w)) {
      const std::string_view base = w.substr(0, w.size() - kNo.size());
      const char* q = p;
      const bool blank = sjis::IsBlank(*q);
      SkipBlanks(q);
      const bool keyFollows = *q == '(' || (*q && !sjis::IsDelimiter(*q));
      if (IsKnownExact(base) || (blank && keyFollows)) {
        p = q;
        if (*p == '(')
          Parenthesised(p);
        else
          ReadWord(p);
        return t;
      }
    }
    if (*p == '#') {
      ++p;
      Index(p);
      SkipSpaces(p);
      if (*p == '#') {
        ++p;
        Index(p);
      }
      return t;
    }
    t.word = w;
    return t;
  }

  // A word written as 『AのB』 without the blank after の, where A has items:
  // it reads as a word of its own, never as A's item.
  void NoBlank(std::string_view word, uint32_t at) {
    if (collecting_ || word.empty() || IsKnownExact(word)) return;
    for (size_t i = 0; i < word.size(); i += sjis::CharLen(word, i)) {
      if (i == 0 || word.substr(i, kNo.size()) != kNo) continue;
      const std::string_view base = word.substr(0, i), rest = word.substr(i + kNo.size());
      if (rest.empty() || !HasItems(base)) continue;
      if (IsObject(base) && v_.PropertyIndex(rest) < 0) continue;
      Warn(at, TWarningKind::kNoBlankAfterNo,
           "「" + std::string(word) + "」は一つの語として読まれ、「" + std::string(base) + "」の項目にはなりません。項目を読むには「" +
               std::string(base) + "の " + std::string(rest) + "」のように「の」の後に空白を入れてください。");
      return;
    }
  }

  // ---- literals ----

  // Every double-quoted literal: one closed by 「 (meant to nest), and the
  // expressions inside {…}.
  void ScanLiterals() {
    const TSourceFile& f = a_.files[file_];
    const std::string& src = f.Source();
    const char* p = text_;
    while (*p) {
      if (sjis::IsLead(*p) && p[1]) {
        p += 2;
        continue;
      }
      if (*p != '"' && *p != '`') {
        ++p;
        continue;
      }
      const char* s = p;
      std::string_view lit;
      try {
        lit = frontend::ReadLiteral(p);
      } catch (const frontend::TScanError&) {
        return;
      }
      if (*s != '"') continue;
      // the character that closed it, as written
      const uint32_t close = f.SourceOffset(Off(p - 1));
      const std::string_view closer = std::string_view(src).substr(close, 2);
      if (closer == "「" || (!closer.empty() && closer[0] == '\xA2')) {
        Warn(Off(p - 1), TWarningKind::kNestedQuote,
             "「」の中の「は文字列を閉じます(入れ子にはなりません)。「」の中に「」を書くには、外側を『』にしてください。");
      }
      Braces(lit, Off(s));
    }
  }

  // {…} inside a double-quoted literal: its first word, folded as the
  // literal's expander folds it.
  void Braces(std::string_view lit, uint32_t at) {
    for (size_t i = 1; i + 1 < lit.size();) {
      const size_t n = sjis::CharLen(lit, i);
      if (lit[i] == '\\' || lit.substr(i, 2) == "￥") {
        i += n;
        i += i < lit.size() ? sjis::CharLen(lit, i) : 0;
        continue;
      }
      const bool open = lit[i] == '{' || lit.substr(i, 2) == "｛";
      if (!open) {
        i += n;
        continue;
      }
      size_t j = i + n;
      const size_t start = j;
      while (j + 1 < lit.size() && lit[j] != '}' && lit.substr(j, 2) != "｝") j += sjis::CharLen(lit, j);
      std::string expr = frontend::FoldText(lit.substr(start, j - start));
      const char* q = expr.c_str();
      SkipBlanks(q);
      std::string_view w = ReadWord(q);
      SkipBlanks(q);
      if (!w.empty() && *q == 0) NoBlank(w, at + static_cast<uint32_t>(start));
      i = j + 1;
    }
  }

  TAnalysis& a_;
  const TIncludeReader& reader_;
  const TVocabulary& v_;
  static constexpr int kMaxDepth = 200;
  int depth_ = 0;
  bool collecting_ = true;
  size_t file_ = 0;
  const char* text_ = "";
  std::unordered_map<std::string, size_t> labels_;             // name -> symbol index
  std::unordered_map<std::string, std::string> foldedLabels_;  // folded name -> label (関数定義)
  std::unordered_map<std::string, std::string> labelPatterns_;
  std::unordered_map<std::string, std::string> callables_;  // imported functions, renamed commands -> pattern ("?": unknown)
  std::vector<std::string> callableOrder_;
  std::unordered_set<std::string> unknownPattern_;
  std::unordered_set<std::string> variables_, dictionaries_;
  std::unordered_map<std::string, int> objects_;
  std::vector<std::vector<std::pair<TPlace, std::string>>> labelWarnings_{1};
};

}  // namespace

TAnalysis Analyze(const std::string& path, std::string_view text, const TIncludeReader& reader) {
  TAnalysis a;
  TChecker(a, reader).Run(path, text);
  return a;
}

TAnalysis AnalyzeUtf8(const std::string& path, std::string_view utf8, const TIncludeReader& reader) {
  if (utf8.substr(0, sjis::kUtf8Bom.size()) == sjis::kUtf8Bom) utf8.remove_prefix(sjis::kUtf8Bom.size());
  std::string text;
  text.reserve(utf8.size());
  std::vector<TPlace> bad;
  TPlace at{1, 1};
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c == '\r' || c == '\n') {
      text += static_cast<char>(c);
      if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') text += utf8[++i];
      ++i;
      at = {at.line + 1, 1};
      continue;
    }
    // one code point (an invalid sequence counts as one character)
    size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    char32_t u = n == 1 ? c : c & (0x3F >> (n - 1));
    bool valid = c < 0x80 || (c >= 0xC2 && c <= 0xF4);
    if (i + n > utf8.size()) n = 1, valid = false;
    for (size_t k = 1; valid && k < n; ++k) {
      const unsigned char t = static_cast<unsigned char>(utf8[i + k]);
      if ((t & 0xC0) != 0x80) {
        n = k;
        valid = false;
        break;
      }
      u = (u << 6) | (t & 0x3F);
    }
    const unsigned code = !valid ? sjis::kNoCode : u < 0x80 ? static_cast<unsigned>(u) : sjis::UnicodeToCode(u);
    if (code == sjis::kNoCode) {
      text += "〓";
      bad.push_back(at);
    } else if (code > 0xFF) {
      text += static_cast<char>(code >> 8);
      text += static_cast<char>(code & 0xFF);
    } else {
      text += static_cast<char>(code);
    }
    i += n;
    ++at.col;
  }
  TAnalysis a = Analyze(path, text, reader);
  for (const TPlace& p : bad)
    if (!a.files[0].Silenced(p.line))
      a.warnings.push_back({0, p, TWarningKind::kUnencodable, "Shift-JISで表せない文字があります。"});
  std::stable_sort(a.warnings.begin(), a.warnings.end(), [](const TWarning& x, const TWarning& y) {
    if (x.file != y.file) return x.file < y.file;
    if (x.place.line != y.place.line) return x.place.line < y.place.line;
    return x.place.col < y.place.col;
  });
  return a;
}

}  // namespace tama::lang
