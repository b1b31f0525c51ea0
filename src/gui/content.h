// What the content of each kind is: the texts, items, values and pictures the
// rows of the kind table (gui/kinds.h) point to, and the helpers the property
// table shares with them (value texts, lines, byte offsets in a text, the
// object word's value string).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tama.h"
#include "gui/model.h"

namespace tama::gui {

// ---- shared helpers ----

// The integer of a resolved value: the language's numeric conversion,
// truncated toward zero (0 for a text that is no number).
int IntOf(std::string_view text);
// The integer of a text that is a number as a whole (an integer, "$"
// hexadecimal or a decimal with fraction and exponent, blanks around it);
// `deflt` for any other text.
int IntOr(std::string_view text, int deflt);
// The object word's value string (the last text or file written), and its setting.
std::string WordValue(TTamaBase& t, const TObjNode& node);
void SetWordValue(TTamaBase& t, const TObjNode& node, const std::string& text);
// The error of a kind without the setting ("の設定は、未定義です。").
[[noreturn]] void RaiseNoSetting(TTamaBase& t, const TObjNode& node);
// Lines of a text (CR LF, CR or LF), and lines joined each with CR LF after it.
std::vector<std::string> LinesOf(std::string_view text);
std::string JoinLines(const std::vector<std::string>& lines);
// The offset clamped into the text and moved back to the start of the
// character it falls in (bytes; CR LF counts 2).
int Boundary(const std::string& s, int64_t pos);
// The caret (the end of the selection) as line and column.
void SyncCaret(TObjNode& node);
// The caret at (line, column): the column is cut at the line's end.
void PlaceCaret(TObjNode& node, int line, int col);
// A program change of the content of an edit kind: the selection goes to the
// start; 変更した時 when the content is another.
void ChangeContent(TTamaBase& t, TObjNode& node, std::string text);
// A ラベル follows its caption (every line of it) until the program sizes it.
void FitLabel(TTamaBase& t, TObjNode& node);
// Items sorted with ASCII letters folded to upper case, equal ones keeping
// their order; the selection follows its item.
void SortItems(TObjNode& node);
// The selected item (empty when none is).
std::string SelectedItem(const TObjNode& node);
bool ValidItem(const TObjNode& node, int index);

// ---- the content of the kinds (the rows of the kind table) ----

namespace content {

// テキスト
std::string Caption(TTamaBase& t, const TObjNode& node);  // the text itself
std::string SelectedItemText(TTamaBase& t, const TObjNode& node);
std::string GridCsv(TTamaBase& t, const TObjNode& node);
std::string Location(TTamaBase& t, const TObjNode& node);
std::string PageCaptions(TTamaBase& t, const TObjNode& node);
void WriteButtonCaption(TTamaBase& t, TObjNode& node, const std::string& text);
void WriteEditText(TTamaBase& t, TObjNode& node, const std::string& text);
void WriteLabelCaption(TTamaBase& t, TObjNode& node, const std::string& text);
void WriteCaption(TTamaBase& t, TObjNode& node, const std::string& text);
void WriteSelectedItem(TTamaBase& t, TObjNode& node, const std::string& text);
void WriteGrid(TTamaBase& t, TObjNode& node, const std::string& text);
void WritePages(TTamaBase& t, TObjNode& node, const std::string& text);

// アイテム
std::string ItemLines(TTamaBase& t, const TObjNode& node);
std::string PlacedObjects(TTamaBase& t, const TObjNode& node);
std::string GridRows(TTamaBase& t, const TObjNode& node);
std::string TreePaths(TTamaBase& t, const TObjNode& node);
void WriteListItems(TTamaBase& t, TObjNode& node, const std::string& text);
void WriteRadioItems(TTamaBase& t, TObjNode& node, const std::string& text);
void PlaceObjects(TTamaBase& t, TObjNode& node, const std::string& text);
void WriteTreePaths(TTamaBase& t, TObjNode& node, const std::string& text);

// 値
int64_t BarPosition(const TObjNode& node);
int64_t SelectedIndex(const TObjNode& node);
int64_t GridRow(const TObjNode& node);
int64_t Ticked(const TObjNode& node);
int64_t FrameInterval(const TObjNode& node);
int64_t ActivePage(const TObjNode& node);
void WriteBarPosition(TTamaBase& t, TObjNode& node, const std::string& text);
void WriteComboIndex(TTamaBase& t, TObjNode& node, const std::string& text);
void WriteSelectedIndex(TTamaBase& t, TObjNode& node, const std::string& text);
void WriteGridRow(TTamaBase& t, TObjNode& node, const std::string& text);
void WriteTick(TTamaBase& t, TObjNode& node, const std::string& text);
void WriteFrameInterval(TTamaBase& t, TObjNode& node, const std::string& text);
void WriteActivePage(TTamaBase& t, TObjNode& node, const std::string& text);

// 画像
void WriteButtonPicture(TTamaBase& t, TObjNode& node, const std::string& text);
void WriteImagePicture(TTamaBase& t, TObjNode& node, const std::string& text);
void WriteWindowPicture(TTamaBase& t, TObjNode& node, const std::string& text);
void WriteFrames(TTamaBase& t, TObjNode& node, const std::string& text);
void WriteMenuPicture(TTamaBase& t, TObjNode& node, const std::string& text);

// what destruction empties
void EmptyText(TTamaBase& t, TObjNode& node);
void EmptyPicture(TTamaBase& t, TObjNode& node);
void EmptyItems(TTamaBase& t, TObjNode& node);
void EmptyGrid(TTamaBase& t, TObjNode& node);
void EmptyFrames(TTamaBase& t, TObjNode& node);

}  // namespace content

}  // namespace tama::gui
