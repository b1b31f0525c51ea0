// The menu commands and the commands of particular widgets.
#include "commands/widgets.h"

#include <cstdio>
#include <iterator>

#include "commands/files_internal.h"
#include "engine/files_state.h"
#include "engine/security.h"
#include "engine/tama.h"
#include "gui/objects.h"
#include "gui/readers.h"
#include "gui/widgets.h"
#include "support/ini.h"
#include "support/number.h"
#include "support/path.h"

namespace tama {

namespace {

using gui::TObjNode;

// A name written as a literal is its value; any other is used as written.
std::string NameArg(TTamaBase& t) {
  // The argument is popped as raw text, not evaluated. Text starting with a double quote or a
  // backtick is a literal and is evaluated to get the name. Any other text, including empty text,
  // is returned as written and later looked up under that spelling.
  std::string name = t.PopArgText();
  if (!name.empty() && (name.front() == '"' || name.front() == '`')) return t.EvaluateText(name);
  return name;
}

// The object of the commands of one kind: an unknown name or none is the
// command's argument error, a word that is no object and an object of
// another kind have errors of their own.
TObjNode& KindArg(TTamaBase& t, const std::string& name, std::string_view command, int kind,
                  std::string_view which) {
  // Checks run in this order: missing word, then a word that is not an object, then an object word
  // with no node, then a node of another kind. The next lines dereference word and node, so they
  // rely on Raise leaving the function.
  THashNode* word = name.empty() ? nullptr : t.words.Find(name, false);
  if (!word) t.Raise("\"" + std::string(command) + "\"命令の引数に誤りがあります。");
  if (word->Kind != wkObject) t.Raise("\"" + name + "\"は、オブジェクトではありません。");
  TObjNode* node = gui::ObjectOfWord(t, *word);
  if (!node) t.Raise("\"" + std::string(command) + "\"命令の引数に誤りがあります。");
  // This message names the node rather than the command. It ends with the hint passed as which,
  // telling the user which kind of widget was expected.
  if (node->kind != kind) t.Raise("\"" + node->name + "\"命令の引数に誤りがあります。" + std::string(which));
  return *node;
}

// These are the hints KindArg appends when the named object is of the wrong kind, one for each
// widget kind checked in this file.
constexpr std::string_view kTabs = "タブページ部品を指定してください。";
constexpr std::string_view kBrowser = "ブラウザ部品を指定してください。";
constexpr std::string_view kGrid = "グリッド部品を指定してください。";
constexpr std::string_view kRich = "リッチエディタ部品を指定してください。";
constexpr std::string_view kEditor = "Tエディタ部品を指定してください。";

// The object of the tree commands and of オブジェクト丸く.
TObjNode& ObjectArg(TTamaBase& t, const std::string& name, int kind = -1) {
  // One message covers an unknown word, a word without an object and a wrong kind. The default
  // kind of -1 accepts an object of any kind, which is how オブジェクト丸く uses it.
  THashNode* word = t.words.Find(name, false);
  TObjNode* node = word ? gui::ObjectOfWord(t, *word) : nullptr;
  if (!node || (kind >= 0 && node->kind != kind)) t.Raise("オブジェクト\"" + name + "\"が特定できません。");
  return *node;
}

// ---- menus ----

// The name of a new item: a word without a name cannot be made.
std::string MenuName(TTamaBase& t, std::string_view command) {
  // Refuses an empty name with the command's argument error, whether it was written empty or a
  // literal evaluated to empty.
  std::string name = NameArg(t);
  if (name.empty()) t.Raise("\"" + std::string(command) + "\"命令の引数に誤りがあります。");
  return name;
}

// Passes an empty parent name, where MenuTsuika passes the name from its に slot.
void MenuSakusei(TTamaBase& t, int) { gui::CreateMenuItem(t, {}, MenuName(t, "メニュー作成")); }

void MenuTsuika(TTamaBase& t, int) {
  // Pops follow the table's pattern from its last slot to its first: here the を slot (the new
  // item) comes before the に slot (its parent).
  std::string child = MenuName(t, "メニュー追加");
  std::string parent = NameArg(t);
  gui::CreateMenuItem(t, parent, child);
}

// The whole argument value goes to CreateMenuPaths unparsed.
void MenuPathSakusei(TTamaBase& t, int) { gui::CreateMenuPaths(t, t.PopArgValue()); }

// ---- tab pages ----

void TabTsuika(TTamaBase& t, int) {
  // The caption (the の slot, last in the pattern) is popped before the object name.
  std::string caption = t.PopArgValue();
  std::string name = NameArg(t);
  gui::AddPage(t, KindArg(t, name, "タブ追加", gui::kTabPage, kTabs), caption);
}

void TabYuukouHenkou(TTamaBase& t, int) {
  std::string value = t.PopArgValue();
  std::string name = NameArg(t);
  TObjNode& node = KindArg(t, name, "タブ有効変更", gui::kTabPage, kTabs);
  // The value is trimmed of control characters and read as an integer that defaults to 0. Only
  // exactly 1 enables: "1" gives true, while "2" or "abc" give false.
  gui::EnableActivePage(t, node, ReadInteger(support::TrimControl(value), 0) == 1);
}

void TabIchiHenkou(TTamaBase& t, int) {
  std::string where = t.PopArgValue();
  std::string name = NameArg(t);
  gui::SetTabPosition(t, KindArg(t, name, "タブ位置変更", gui::kTabPage, kTabs), where);
}

// ---- the browser: a step the history cannot take is ignored ----

void BrowserStep(TTamaBase& t, int id) {
  // Both browser rows of the table use this handler, and the id tells them apart:
  // kCmdBrowserSusumu steps +1, and any other id steps -1 under the 戻る name.
  const bool forward = id == kCmdBrowserSusumu;
  std::string name = NameArg(t);
  TObjNode& node = KindArg(t, name, forward ? "ブラウザ進む" : "ブラウザ戻る", gui::kBrowser, kBrowser);
  gui::HistoryStep(t, node, forward ? 1 : -1);
}

// ---- trees ----

void TreeItemTsuika(TTamaBase& t, int) {
  std::string lines = t.PopArgValue();
  std::string name = NameArg(t);
  TObjNode& node = ObjectArg(t, name, gui::kTree);
  // Only this tree command calls Changed here; the delete and expand commands leave that to the
  // gui calls.
  gui::AddTreePaths(t, node, lines);
  gui::Changed(t, node);
}

void TreeItemSakujo(TTamaBase& t, int) {
  std::string path = t.PopArgValue();
  std::string name = NameArg(t);
  gui::DeleteTreePath(t, ObjectArg(t, name, gui::kTree), path);
}

void TreeTenkai(TTamaBase& t, int id) {
  std::string path = t.PopArgValue();
  std::string name = NameArg(t);
  // Both ツリー展開 and ツリー折りたたむ land here. Only kCmdTreeTenkai passes true, so the folding row passes
  // false.
  gui::ExpandTreePath(t, ObjectArg(t, name, gui::kTree), path, id == kCmdTreeTenkai);
}

// ---- grids ----

void GridIchigyouSentakuHenkou(TTamaBase& t, int) {
  std::string value = t.PopArgValue();
  std::string name = NameArg(t);
  TObjNode& node = KindArg(t, name, "グリッド一行選択変更", gui::kGrid, kGrid);
  // This is an exact text comparison with no trimming or number reading: " 1" or "01" turn row
  // selection off.
  node.gridRowSelect = value == "1";
  gui::Changed(t, node);
}

// ---- rich text ----

void RichEditorSentakuZokuseiHenkou(TTamaBase& t, int) {
  std::string name = NameArg(t);
  TObjNode& node = KindArg(t, name, "リッチエディタ選択属性変更", gui::kRichEdit, kRich);
  // The command takes only the object. The font applied is whatever gui::DrawingFont currently
  // returns.
  gui::SetSelectionFont(t, node, gui::DrawingFont(t));
}

void RichEditorHozon(TTamaBase& t, int) {
  std::string file = t.PopArgValue();
  std::string name = NameArg(t);
  TObjNode& node = KindArg(t, name, "リッチエディタ保存", gui::kRichEdit, kRich);
  // The place is resolved before the question. If AskSecurityAt returns true, the command ends
  // without writing and without an error. A failed write raises with the file name as the user
  // wrote it.
  const std::string place = files::PlaceOf(file);
  if (AskSecurityAt(t, file, place, "\"" + file + "\"へファイル保存します。よろしいですか？")) return;
  if (!files::WriteWholeFile(place, gui::RichTextFile(node))) t.Raise("\"" + file + "\"へ書き込めません。");
}

// ---- the editor control ----

void TEditorSettei(TTamaBase& t, int) {
  std::string name = NameArg(t);
  TObjNode& node = KindArg(t, name, "Tエディタ設定", gui::kTEditor, kEditor);
  gui::Gui(t).view->EditorSettingsPanel(node);
}

void TEditorSetteiWoHozon(TTamaBase& t, int) {
  std::string file = t.PopArgValue();
  std::string name = NameArg(t);
  TObjNode& node = KindArg(t, name, "Tエディタ設定を保存", gui::kTEditor, kEditor);
  const std::string place = files::PlaceOf(file);
  if (AskSecurityAt(t, file, place, "エディタの設定を、\"" + file + "\"に書きこみます。")) return;
  // Settings are written under a section named after the object. TEditorSetteiWoYomikomi reads
  // from a section with the same name, so a file loads into an editor only under the name it was
  // saved from.
  if (support::WriteIniFile(place, node.name, gui::EditorSettings(node)) !=
      support::TIniWrite::kDone)
    t.Raise("\"" + file + "\"へ書き込めません。");
}

void TEditorSetteiWoYomikomi(TTamaBase& t, int) {
  std::string file = t.PopArgValue();
  std::string name = NameArg(t);
  TObjNode& node = KindArg(t, name, "Tエディタ設定を読込", gui::kTEditor, kEditor);
  support::TIniText ini;
  // This path goes through ResolveFileName and NativePath, not files::PlaceOf, and asks no
  // security question. A file that fails to load ends the command silently, without Changed.
  if (support::LoadIniFile(support::NativePath(ResolveFileName(t, file)), ini) != support::TIniLoad::kRead) return;
  // Only the keys the editor currently reports are looked up, and their present values are
  // ignored. A key missing from the file keeps its setting, and keys the editor does not list are
  // never read.
  for (const auto& [key, old] : gui::EditorSettings(node)) {
    std::string value;
    if (ini.Read(node.name, key, value)) gui::ApplyEditorSetting(node, key, value);
  }
  gui::Changed(t, node);
}

// ---- any object ----

void ObjectMaruku(TTamaBase& t, int) {
  std::string name = NameArg(t);
  std::string radius = t.PopArgValue();
  TObjNode& node = ObjectArg(t, name);
  // A radius that is not a number becomes 0. The name is popped before the radius because its の
  // slot is last in the pattern.
  node.cornerRadius = ReadInteger(support::TrimControl(radius), 0);
  gui::Changed(t, node);
}

void Copy(TTamaBase& t, int) { t.host.SetClipboardText(t.PopArgValue()); }

}  // namespace

// Each row holds a name, an argument pattern, an id and a handler. BrowserStep and TreeTenkai each
// serve two rows and read the id to tell them apart. The word descriptions treat rows that share
// an id as aliases of one command; the ids here all differ.
static const TCommandDef kDefs[] = {
    {"メニュー作成", "?を", kCmdMenuSakusei, MenuSakusei},
    {"メニュー追加", "?に,?を", kCmdMenuTsuika, MenuTsuika},
    {"Tエディタ設定", "?の", kCmdTEditorSettei, TEditorSettei},
    {"Tエディタ設定を保存", "?を,?へ", kCmdTEditorSetteiWoHozon, TEditorSetteiWoHozon},
    {"Tエディタ設定を読込", "?を,?から", kCmdTEditorSetteiWoYomikomi, TEditorSetteiWoYomikomi},
    {"コピー", "?を", kCmdCopy, Copy},
    {"タブ追加", "?に,?の", kCmdTabTsuika, TabTsuika},
    {"ブラウザ進む", "?の", kCmdBrowserSusumu, BrowserStep},
    {"ブラウザ戻る", "?の", kCmdBrowserModoru, BrowserStep},
    {"タブ有効変更", "?を,?に", kCmdTabYuukouHenkou, TabYuukouHenkou},
    {"オブジェクト丸く", "?で,?の", kCmdObjectMaruku, ObjectMaruku},
    {"ツリーアイテム追加", "?に,?の", kCmdTreeItemTsuika, TreeItemTsuika},
    {"ツリーアイテム削除", "?の,?を", kCmdTreeItemSakujo, TreeItemSakujo},
    {"ツリー展開", "?の,?を", kCmdTreeTenkai, TreeTenkai},
    {"ツリー折りたたむ", "?の,?を", kCmdTreeOritatamu, TreeTenkai},
    {"メニューパス作成", "?を", kCmdMenuPathSakusei, MenuPathSakusei},
    {"タブ位置変更", "?で,?に", kCmdTabIchiHenkou, TabIchiHenkou},
    {"グリッド一行選択変更", "?で,?に", kCmdGridIchigyouSentakuHenkou, GridIchigyouSentakuHenkou},
    {"リッチエディタ選択属性変更", "?の", kCmdRichEditorSentakuZokuseiHenkou, RichEditorSentakuZokuseiHenkou},
    {"リッチエディタ保存", "?を,?へ", kCmdRichEditorHozon, RichEditorHozon},
};

// The count comes from std::size, so adding a row to kDefs needs no other change.
static const TCommandFamily kFamily = {"widgets", kDefs, std::size(kDefs)};

const TCommandFamily& WidgetsFamily() { return kFamily; }

}  // namespace tama
