// Menus, the grid, the frame animation, the tracker, the tree, tab pages, the
// browser history, rich text and the editor control's settings.
#include "gui/widgets.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>

#include "gui/objects.h"
#include "gui/picture_file.h"
#include "sjis/sjis.h"
#include "support/lines.h"
#include "support/number.h"

namespace tama::gui {

// ---- paths ----

std::vector<std::string> PathParts(std::string_view path) {
  // Splits a path at backslashes and drops empty parts, so "a\\\\b\\" gives {"a", "b"}. A
  // double-byte character is copied whole, so a second byte of 0x5C is never taken for a
  // separator.
  std::vector<std::string> parts;
  std::string part;
  for (size_t i = 0; i < path.size(); ++i) {
    // The character length is checked before the backslash test because a Shift-JIS second byte
    // can equal '\\'.
    if (sjis::CharLen(path, i) == 2) {
      part += path[i];
      part += path[++i];
    } else if (path[i] == '\\') {
      if (!part.empty()) parts.push_back(std::move(part));
      part.clear();
    } else {
      part += path[i];
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

bool EndsWithChars(std::string_view text, std::string_view suffix) {
  if (suffix.size() > text.size()) return false;
  const size_t at = text.size() - suffix.size();
  // Walks character starts from the front so the suffix only matches when it begins on a character
  // boundary. For "X" followed by a double-byte character ending in 0x5C, at is 2 but the walk
  // goes 0, 1, 3, so "\\" does not match.
  size_t i = 0;
  while (i < at) i += sjis::CharLen(text, i);
  return i == at && text.substr(at) == suffix;
}

std::string_view WithoutTrailingYen(std::string_view path) {
  // Only one trailing backslash goes, and only when it is a real character rather than the tail of
  // a double-byte one.
  if (EndsWithChars(path, "\\")) path.remove_suffix(1);
  return path;
}

namespace {

// Control characters are trimmed before parsing; text that does not parse gives `deflt`.
int Int(std::string_view text, int deflt) { return ReadInteger(support::TrimControl(text), deflt); }

}  // namespace

// ---- menus ----

void CreateMenuItem(TTamaBase& t, std::string_view parentName, std::string_view nameIn) {
  TGuiState& g = Gui(t);
  const std::string_view menuWord = KindWord(kMenu);
  const int number = static_cast<int>(g.objects.size());
  std::string name(nameIn);
  std::string caption = name;
  // The caption is the name without the menu kind word and, when the parent is a menu, without the
  // parent's base name plus "_". For parent "File"+menuWord and name "File_Open"+menuWord, the
  // caption is "Open".
  if (EndsWithChars(caption, menuWord)) caption.resize(caption.size() - menuWord.size());
  if (EndsWithChars(parentName, menuWord)) {
    const std::string prefix = std::string(parentName.substr(0, parentName.size() - menuWord.size())) + "_";
    if (caption.size() >= prefix.size() && caption.compare(0, prefix.size(), prefix) == 0)
      caption.erase(0, prefix.size());
  }
  // A caption of "-" is a separator; numbering its name lets several separators coexist.
  if (caption == "-") name = "split" + std::to_string(number) + std::string(menuWord);
  // An existing word with this name must be a plain variable that is neither protected nor a
  // system word; otherwise creation raises. A variable is removed under both values of
  // RemoveWord's flag.
  if (THashNode* word = t.words.Find(name, false)) {
    // a system word, whether a program may change it or not, stays
    if (word->Protected || TTamaBase::IsSystemWord(*word)) t.Raise("\"" + name + "\"は、読取専用です。");
    if (word->Kind != wkVariable) t.Raise("オブジェクト\"" + name + "\"は、既に存在するので、作成できません。");
    // the menu takes over the variable's name
    t.RemoveWord(name, false);
    t.RemoveWord(name, true);
  }
  int parent = -1;
  if (!parentName.empty()) {
    TObjNode* p = g.FindByName(parentName);
    // only a menu item has items of its own
    if (!p || p->kind != kMenu) t.Raise("オブジェクト\"" + std::string(parentName) + "\"は、作成されていません。");
    parent = p->number;
  }
  auto node = std::make_unique<TObjNode>();
  node->name = name;
  node->kind = kMenu;
  node->number = number;
  node->parent = parent;
  node->text = caption;
  node->visible = true;
  node->w = node->h = 0;
  g.objects.push_back(std::move(node));
  if (TObjNode* p = g.Find(parent)) p->children.push_back(number);
  // The view hears of the item only after it is stored and linked to its parent; the word
  // registered next carries the same number.
  g.view->Created(*g.objects[number]);
  auto word = std::make_shared<THashNode>(name, false, TPos{}, wkObject, number, std::string(menuWord), "", "");
  t.AddWord(word);
  SetSono(t, *word);
}

void CreateMenuPaths(TTamaBase& t, std::string_view lines) {
  const std::string menuWord = KindWord(kMenu);
  // Each line is a backslash path whose every prefix becomes a menu item: "File\\Open" makes
  // "File"+menuWord at the top, then "File_Open"+menuWord under it. Items that already exist are
  // skipped.
  support::ForEachLine(lines, [&](std::string_view line) {
    std::string prefix;
    for (const std::string& part : PathParts(line)) {
      const std::string name = prefix + part + menuWord;
      if (!t.words.Find(name, false)) {
        std::string parent;
        // The prefix ends in "_", which is dropped to rebuild the parent's name.
        if (!prefix.empty()) parent = prefix.substr(0, prefix.size() - 1) + menuWord;
        CreateMenuItem(t, parent, name);
      }
      prefix += part + "_";
    }
  });
}

// ---- the grid ----

namespace {
// Counts the header row too; LoadGrid keeps data rows at most one below it so the trailing empty
// row still fits.
constexpr int kGridMaxRows = 65535;
constexpr int kGridDefaultColWidth = 64;
}

int GridRows(const TObjNode& node) { return node.grid ? node.grid->RowCount() : 0; }
int GridCols(const TObjNode& node) { return node.grid ? node.grid->ColCount() : 0; }

void LoadGrid(TTamaBase& t, TObjNode& node, std::string_view csv) {
  TCsvDb source(csv);
  // At least one row and one column even for empty CSV. With 3 CSV rows and 2 columns, rows is 3
  // and the grid gets 4 rows, the last all empty.
  int rows = std::min(std::max(source.RowCount(), 1), kGridMaxRows - 1);
  int cols = std::max(source.ColCount(), 1);
  auto grid = std::make_shared<TCsvDb>();
  // Row 0 is the header, so the selected row is clamped to start at 1 below.
  grid->SetHeader(true);
  for (int r = 0; r <= rows; ++r) {
    TCsvCells cells(static_cast<size_t>(cols));
    if (r < rows)
      for (int c = 0; c < cols; ++c) cells[c] = source.GetCell(c, r);
    grid->AppendRow(std::move(cells));
  }
  // every column as wide as its widest cell + 5, an empty one the default width
  node.gridColWidths.assign(static_cast<size_t>(cols), kGridDefaultColWidth);
  TView& view = *Gui(t).view;
  for (int c = 0; c < cols; ++c) {
    int widest = 0;
    // Widths are measured over the CSV rows only, not the appended empty row; a column whose cells
    // are all empty keeps the default 64.
    for (int r = 0; r < rows; ++r) widest = std::max(widest, view.TextWidth(node.font, grid->GetCell(c, r)));
    if (widest > 0) node.gridColWidths[c] = widest + 5;
  }
  node.grid = std::move(grid);
  // With 3 rows, a selected row of 0 becomes 1 and 10 becomes 3.
  node.gridRow = std::clamp(node.gridRow, 1, rows);
  node.gridCol = std::clamp(node.gridCol, 0, cols - 1);
  Changed(t, node);
}

std::string GridText(const TObjNode& node) { return node.grid ? node.grid->SaveToText() : std::string(); }

std::string GridItems(const TObjNode& node) {
  if (!node.grid) return {};
  // Trims a copy, so the shown grid keeps its trailing empty row while the returned text loses
  // what TrimEmpty removes.
  TCsvDb copy = *node.grid;
  copy.TrimEmpty();
  return copy.SaveToText();
}

void SetGridRow(TTamaBase& t, TObjNode& node, int n) {
  // An out-of-range n is ignored; n of 0 (the header) selects row 1 instead.
  if (n < 0 || n >= GridRows(node)) return;
  node.gridRow = std::max(n, 1);
  Changed(t, node);
}

void SortGridByHeader(TTamaBase& t, TObjNode& node, int col) {
  if (!node.gridSort || !node.grid || col < 0 || col >= GridCols(node)) return;
  // A second click on the column sorted ascending sorts it descending; any other click sorts
  // ascending.
  const bool down = node.gridSortColumn == col && !node.gridSortDown;
  node.gridSortColumn = col;
  node.gridSortDown = down;
  TCsvDb& grid = *node.grid;
  const int last = grid.RowCount() - 1;  // the empty row stays last
  auto key = [&](int row) {
    // Keys are the first 255 bytes with ASCII letters uppercased, so "b", "A", "c" sort as A, b,
    // c. Double-byte characters are skipped whole so their second byte is never altered.
    std::string k = grid.GetCell(col, row).substr(0, 255);
    for (size_t i = 0; i < k.size(); ++i) {
      if (sjis::CharLen(k, i) == 2) {
        ++i;
        continue;
      }
      if (k[i] >= 'a' && k[i] <= 'z') k[i] = static_cast<char>(k[i] - 'a' + 'A');
    }
    return k;
  };
  std::vector<std::pair<std::string, TCsvCells>> rows;
  // Only rows 1 to last-1 are sorted; the header and the final empty row keep their places.
  for (int r = 1; r < last; ++r) {
    const TCsvCells* cells = grid.Row(r);
    rows.emplace_back(key(r), cells ? *cells : TCsvCells{});
  }
  // A stable sort keeps rows with equal keys in their previous order.
  std::stable_sort(rows.begin(), rows.end(),
                   [down](const auto& a, const auto& b) { return down ? b.first < a.first : a.first < b.first; });
  for (int r = 1; r < last; ++r) grid.SetRowCells(r, std::move(rows[r - 1].second));
  Changed(t, node);
}

// ---- the tree ----

int TreeParent(const TObjNode& node, int i) {
  // The tree is a flat list in pre-order with depths. The parent is the nearest earlier node with
  // a smaller level; for levels [0,1,2,1], node 3's parent is 0. A top-level node gives -1.
  int level = node.tree[i].level;
  for (int j = i - 1; j >= 0; --j)
    if (node.tree[j].level < level) return j;
  return -1;
}

namespace {

// The index after the last descendant of node i.
int SubtreeEnd(const TObjNode& node, int i) {
  // For levels [0,1,2,1,0] the result for node 0 is 4.
  int end = i + 1;
  while (end < static_cast<int>(node.tree.size()) && node.tree[end].level > node.tree[i].level) ++end;
  return end;
}

// Adds a node as the last child of `parent` (-1: the last top-level node).
int AddTreeNode(TObjNode& node, int parent, const std::string& text) {
  TTreeNode n;
  n.text = text;
  int at;
  if (parent < 0) {
    at = static_cast<int>(node.tree.size());
    // A top-level node keeps TTreeNode's default level, and its path is its own text.
    n.path = text;
  } else {
    const TTreeNode& p = node.tree[parent];
    at = SubtreeEnd(node, parent);
    n.level = p.level + 1;
    n.path = p.path + "\\" + text;
  }
  // Inserting at the end of the parent's subtree makes the node its last child and keeps the
  // pre-order.
  node.tree.insert(node.tree.begin() + at, std::move(n));
  // Indices at or after the insertion shift by one, so the selection still names the same node.
  if (node.treeSelected >= at) ++node.treeSelected;
  return at;
}

}  // namespace

void AddTreePaths(TTamaBase& t, TObjNode& node, std::string_view text) {
  std::optional<std::string> previousParent;
  int last = -1;  // the node made (or found) for the previous line
  support::ForEachLine(text, [&](std::string_view line) {
    // Returning false ends the walk over lines once the run is told to stop.
    if (t.stopFlag) return false;
    std::vector<std::string> parts = PathParts(line);
    if (parts.empty()) return true;
    std::string parent;
    for (size_t i = 0; i + 1 < parts.size(); ++i) parent += parts[i] + "\\";
    parent += "\\";
    // A line with the same parent as the previous one is added as a sibling of the previous line's
    // node without searching the tree.
    if (previousParent && *previousParent == parent) {
      last = AddTreeNode(node, last >= 0 ? TreeParent(node, last) : -1, parts.back());
    } else {
      int current = -1, from = 0;
      std::string path;
      for (size_t i = 0; i < parts.size(); ++i) {
        path = i ? path + "\\" + parts[i] : parts[i];
        int found = -1;
        // The search starts at the previous part's node, since descendants always follow their
        // ancestor in pre-order; missing parts are created under the last one found.
        for (int j = from; j < static_cast<int>(node.tree.size()); ++j)
          if (node.tree[j].path == path) {
            found = j;
            break;
          }
        current = found >= 0 ? found : AddTreeNode(node, current, parts[i]);
        from = current;
      }
      last = current;
    }
    previousParent = std::move(parent);
    return true;
  });
}

int FindTreePath(const TObjNode& node, std::string_view path) {
  // Linear search; the first node with exactly this path wins, or -1.
  for (size_t i = 0; i < node.tree.size(); ++i)
    if (node.tree[i].path == path) return static_cast<int>(i);
  return -1;
}

void RenameTreeNode(TObjNode& node, int i, const std::string& text) {
  TTreeNode& n = node.tree[i];
  std::string old = n.path;
  int parent = TreeParent(node, i);
  n.text = text;
  n.path = parent >= 0 ? node.tree[parent].path + "\\" + text : text;
  // Descendants swap the old path prefix for the new one. Renaming "a\\b" to "c" turns its child
  // "a\\b\\d" into "a\\c\\d".
  for (int j = i + 1; j < static_cast<int>(node.tree.size()) && node.tree[j].level > n.level; ++j)
    node.tree[j].path = n.path + node.tree[j].path.substr(old.size());
}

bool DeleteTreePath(TTamaBase& t, TObjNode& node, std::string_view path) {
  const int i = FindTreePath(node, path);
  if (i < 0) return false;
  const int end = SubtreeEnd(node, i);
  node.tree.erase(node.tree.begin() + i, node.tree.begin() + end);
  // Removing indices 2 to 4 (end 5) moves a selection of 7 to 4; a selection inside the removed
  // range becomes -1.
  if (node.treeSelected >= end)
    node.treeSelected -= end - i;
  else if (node.treeSelected >= i)
    node.treeSelected = -1;
  Changed(t, node);
  return true;
}

void ExpandTreePath(TTamaBase& t, TObjNode& node, std::string_view pathIn, bool expand) {
  const std::string_view path = WithoutTrailingYen(pathIn);
  // An empty path, or "\\" alone, means the whole tree. Expanding sets every node, while
  // collapsing clears only the top-level nodes and leaves the inner nodes' flags.
  if (path.empty()) {
    for (TTreeNode& n : node.tree)
      if (expand || n.level == 0) n.expanded = expand;
  } else {
    const int i = FindTreePath(node, path);
    if (i < 0) return;
    const int end = SubtreeEnd(node, i);
    // A named node is set together with its whole subtree.
    for (int j = i; j < end; ++j) node.tree[j].expanded = expand;
  }
  Changed(t, node);
}

void RaiseTreeChange(TTamaBase& t, TObjNode& node) {
  TEventArgs args;
  args.hasValue = true;
  // With no valid selection the value stays as TEventArgs leaves it, though hasValue is still
  // true.
  if (node.treeSelected >= 0 && node.treeSelected < static_cast<int>(node.tree.size()))
    args.value = node.tree[node.treeSelected].path;
  RaiseSlotEvent(t, node, kSlotChange, args);
}

void SelectTreeNode(TTamaBase& t, TObjNode& node, int index) {
  // The view is always told, but the change event is raised only when the index differs.
  bool changed = node.treeSelected != index;
  node.treeSelected = index;
  Changed(t, node);
  if (changed) RaiseTreeChange(t, node);
}

// ---- tab pages ----

void SetPages(TTamaBase& t, TObjNode& node, std::string_view text) {
  std::vector<std::string> captions;
  // One caption per line; the count of lines is the new count of pages.
  support::ForEachLine(text, [&](std::string_view line) { captions.emplace_back(line); });
  const int count = static_cast<int>(captions.size());
  // the objects on the pages that go are destroyed with them
  std::vector<int> gone;
  TGuiState& g = Gui(t);
  for (int number : node.children)
    if (TObjNode* child = g.Find(number); child && child->page >= count) gone.push_back(number);
  node.pages = std::move(captions);
  // New pages start enabled, and the flags of the remaining pages keep their indices.
  node.pageDisabled.resize(node.pages.size(), false);
  if (count == 0)
    node.activePage = -1;
  else
    node.activePage = std::clamp(node.activePage, 0, count - 1);
  Changed(t, node);
  for (int number : gone)
    if (TObjNode* child = g.Find(number)) DestroyObject(t, *child);
}

void AddPage(TTamaBase& t, TObjNode& node, std::string_view caption) {
  node.pages.emplace_back(caption);
  node.pageDisabled.resize(node.pages.size(), false);
  // The first page added to an empty set becomes the active one.
  if (node.activePage < 0) node.activePage = 0;
  Changed(t, node);
}

void EnableActivePage(TTamaBase& t, TObjNode& node, bool enabled) {
  // Resizing first keeps pageDisabled as long as pages even when nothing is active.
  node.pageDisabled.resize(node.pages.size(), false);
  if (node.activePage < 0 || node.activePage >= static_cast<int>(node.pages.size())) return;
  node.pageDisabled[node.activePage] = !enabled;
  Changed(t, node);
}

bool PageEnabled(const TObjNode& node, int page) {
  // A page beyond the end of pageDisabled counts as enabled.
  return page >= 0 && page < static_cast<int>(node.pages.size()) &&
         !(page < static_cast<int>(node.pageDisabled.size()) && node.pageDisabled[page]);
}

void SetTabPosition(TTamaBase& t, TObjNode& node, std::string_view where) {
  // The three accepted words give positions 0, 1 and 2. Any other text changes nothing and tells
  // the view nothing.
  if (where == "上")
    node.tabPosition = 0;
  else if (where == "下")
    node.tabPosition = 1;
  else if (where == "右")
    node.tabPosition = 2;
  else
    return;
  Changed(t, node);
}

// ---- the browser ----

void Navigate(TTamaBase& t, TObjNode& node, const std::string& url) {
  // Navigating from the middle drops the forward entries: history [a,b,c] at position 0 followed
  // by d gives [a,d] at position 1.
  if (node.historyPos + 1 < static_cast<int>(node.history.size())) node.history.resize(node.historyPos + 1);
  node.history.push_back(url);
  node.historyPos = static_cast<int>(node.history.size()) - 1;
  node.url = url;
  Changed(t, node);
}

bool HistoryStep(TTamaBase& t, TObjNode& node, int step) {
  // A step outside the history, or no history at all, returns false and changes nothing.
  const int to = node.historyPos + step;
  if (node.historyPos < 0 || to < 0 || to >= static_cast<int>(node.history.size())) return false;
  node.historyPos = to;
  node.url = node.history[to];
  Changed(t, node);
  return true;
}

// ---- the frame animation ----

namespace {

void CancelFrameTimer(TTamaBase& t, TObjNode& node) {
  // A frameTimer of 0 means no timer is pending.
  if (!node.frameTimer) return;
  if (TEventLoop* loop = t.host.Loop()) loop->CancelTimer(node.frameTimer);
  node.frameTimer = 0;
}

// The frame timer runs on the loop without keeping the run alive; a timer of
// an interval of 0 never runs.
void ArmFrameTimer(TTamaBase& t, TObjNode& node) {
  CancelFrameTimer(t, node);
  TEventLoop* loop = t.host.Loop();
  if (!loop || node.interval <= 0) return;
  // The id sits in a shared cell so the callback can read the value AddBackgroundTimer returns
  // after the callback is built.
  auto id = std::make_shared<TEventLoop::TTimerId>(0);
  const int number = node.number;
  TTamaBase* tp = &t;
  *id = loop->AddBackgroundTimer(node.interval, [tp, number, id] {
    // The callback finds the node by number instead of holding a pointer to it, and acts only when
    // the node still has this timer's id. A timer that was replaced or cancelled therefore does
    // nothing.
    TObjNode* live = Gui(*tp).Find(number);
    // a record made after a reset may carry the number of a box that is gone
    if (!live || live->kind != kAnime || live->frameTimer != *id) return;
    // The id is cleared before the tick, which arms a fresh timer if the animation goes on.
    live->frameTimer = 0;
    AnimeTick(*tp, *live);
  });
  node.frameTimer = *id;
}

}  // namespace

void StartAnime(TTamaBase& t, TObjNode& node) {
  if (node.frames.empty()) return;
  // The view is not told here; the first tick or the caller's Changed shows the frame.
  node.frameIndex = 0;
  node.animating = true;
  ArmFrameTimer(t, node);
}

void StopAnime(TTamaBase& t, TObjNode& node) {
  CancelFrameTimer(t, node);
  // A frame index of -1 makes ShownFrame fall back to frame 0.
  node.frameIndex = -1;
  node.animating = false;
  Changed(t, node);
}

void AnimeTick(TTamaBase& t, TObjNode& node) {
  CancelFrameTimer(t, node);
  if (!node.animating || node.frames.empty()) return;
  // In mode 1 a pressed button holds its frame, but the timer keeps being armed.
  if (!(node.buttonMode == 1 && node.pressed)) {
    ++node.frameIndex;
    if (node.frameIndex >= static_cast<int>(node.frames.size())) {
      // in hover mode frame 0 is the picture at rest
      node.frameIndex = node.buttonMode == 2 && node.frames.size() > 1 ? 1 : 0;
      // A positive repeat counts full cycles. With repeat 2 and 3 frames the sequence is
      // 0,1,2,0,1,2, and the next wrap stops the animation. A repeat of 0 or less loops forever.
      if (node.repeat > 0 && --node.repeat == 0) {
        StopAnime(t, node);
        return;
      }
    }
  }
  Changed(t, node);
  ArmFrameTimer(t, node);
}

int ShownFrame(const TObjNode& node) {
  if (node.frames.empty()) return -1;
  // No frames gives -1, and any index out of range, including -1 after stopping, shows frame 0.
  return node.frameIndex >= 0 && node.frameIndex < static_cast<int>(node.frames.size()) ? node.frameIndex : 0;
}

void LoadFrames(TTamaBase& t, TObjNode& node, std::string_view text, bool append) {
  std::vector<std::string> names;
  TPictureSize size{node.w, node.h};
  support::ForEachLine(text, [&](std::string_view line) {
    if (line.empty()) return;
    // The size of the last picture loaded becomes the box's size; with no non-empty lines the size
    // is left alone.
    size = LoadPicture(t, line);
    names.emplace_back(line);
  });
  // The animation is stopped before the frames change and restarted after; the restart does
  // nothing when there are still no frames.
  StopAnime(t, node);
  if (!append) node.frames.clear();
  for (auto& n : names) node.frames.push_back(std::move(n));
  if (!names.empty()) {
    node.w = size.w;
    node.h = size.h;
  }
  StartAnime(t, node);
  Changed(t, node);
}

void AnimeMouseEnter(TTamaBase& t, TObjNode& node) {
  if (!node.visible) return;
  // In mode 2 entering restarts the animation with its count reset to repeatWritten; other modes
  // only mark the box hovered. An invisible box ignores the mouse.
  if (node.buttonMode == 2) {
    node.repeat = node.repeatWritten;
    StartAnime(t, node);
  } else {
    node.hovered = true;
  }
  Changed(t, node);
}

void AnimeMouseLeave(TTamaBase& t, TObjNode& node) {
  if (node.buttonMode == 2)
    StopAnime(t, node);
  else
    node.hovered = false;
  Changed(t, node);
}

void AnimeMouseDown(TTamaBase& t, TObjNode& node, const TEventArgs& args) {
  node.pressed = true;
  Changed(t, node);
  // The mouse-down handler may destroy the box, so the click is raised only if the number still
  // finds a live record.
  const int number = node.number;
  RaiseSlotEvent(t, node, kSlotMouseDown, args);
  if (TObjNode* live = Gui(t).Find(number)) RaiseSlotEvent(t, *live, kSlotClick, args);
}

void AnimeMouseUp(TTamaBase& t, TObjNode& node, const TEventArgs& args) {
  node.pressed = false;
  Changed(t, node);
  RaiseSlotEvent(t, node, kSlotMouseUp, args);
}

// ---- the tracker ----

void TrackChanged(TTamaBase& t, TObjNode& node, int x, int y, int w, int h) {
  node.x = x;
  node.y = y;
  // A dragged tracker never shrinks below kTrackMinimum in either direction.
  node.w = std::max(w, kTrackMinimum);
  node.h = std::max(h, kTrackMinimum);
  Changed(t, node);
  RaiseSlotEvent(t, node, kSlotChange);
}

// ---- rich text ----

namespace {

bool SameFont(const TFont& a, const TFont& b) {
  return a.name == b.name && a.size == b.size && a.bold == b.bold && a.italic == b.italic &&
         a.underline == b.underline && a.color == b.color;
}

// Joins neighbours of the same font and drops empty runs.
void Merge(std::vector<TTextRun>& runs) {
  // Runs [3 A][0 B][2 A] become [5 A].
  std::vector<TTextRun> out;
  for (TTextRun& r : runs) {
    if (r.length <= 0) continue;
    if (!out.empty() && SameFont(out.back().font, r.font))
      out.back().length += r.length;
    else
      out.push_back(std::move(r));
  }
  runs = std::move(out);
}

// Splits the runs so that one starts at byte `at`.
void SplitAt(std::vector<TTextRun>& runs, int at) {
  // When `at` is already a boundary or lies outside the text, nothing changes; runs [5][5] split
  // at 7 give [5][2][3].
  int start = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    const int end = start + runs[i].length;
    if (at > start && at < end) {
      TTextRun tail{end - at, runs[i].font};
      runs[i].length = at - start;
      runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
      return;
    }
    start = end;
  }
}

// A byte offset clamped into the text at the start of its character.
int CharStart(const std::string& s, int64_t pos) {
  // An offset inside a double-byte character moves back to its lead byte, and one past the end
  // becomes the text's size. For "a" plus a double-byte character, 2 becomes 1.
  if (pos <= 0) return 0;
  size_t i = 0;
  while (i < s.size()) {
    size_t next = i + sjis::CharLen(s, i);
    if (static_cast<int64_t>(next) > pos) break;
    i = next;
  }
  return static_cast<int>(i);
}

}  // namespace

std::vector<TTextRun> RichRuns(const TObjNode& node) {
  int64_t total = 0;
  for (const TTextRun& r : node.runs) total += r.length;
  // Stored runs count only while their lengths add up to the text's size. Otherwise the whole text
  // is one run in the box's font, and empty text has none.
  if (!node.runs.empty() && total == static_cast<int64_t>(node.text.size())) return node.runs;
  if (node.text.empty()) return {};
  return {TTextRun{static_cast<int>(node.text.size()), node.font}};
}

void SetSelectionFont(TTamaBase& t, TObjNode& node, const TFont& font) {
  const int a = CharStart(node.text, node.selStart);
  // A negative selection length counts as 0; both ends snap to character starts.
  const int b = CharStart(node.text, static_cast<int64_t>(a) + std::max(node.selLength, 0));
  if (a == b) {
    // With nothing selected the font is kept for the next typed text instead.
    node.typingFont = font;
    node.hasTypingFont = true;
    Changed(t, node);
    return;
  }
  std::vector<TTextRun> runs = RichRuns(node);
  // After splitting at both ends, each run lies wholly inside or outside [a, b).
  SplitAt(runs, a);
  SplitAt(runs, b);
  int start = 0;
  for (TTextRun& r : runs) {
    if (start >= a && start + r.length <= b) r.font = font;
    start += r.length;
  }
  Merge(runs);
  node.runs = std::move(runs);
  Changed(t, node);
}

// Only the runs change; node.text is left alone. The stored runs survive RichRuns only while
// node.text still has its old length, so the call must come before the text is replaced.
void ReplaceRichText(TObjNode& node, int a, int b, const std::string& text) {
  std::vector<TTextRun> runs = RichRuns(node);
  TFont font = node.font;
  if (node.hasTypingFont) {
    font = node.typingFont;
  } else {
    // the font of the character before, else of the first one
    int start = 0;
    for (const TTextRun& r : runs) {
      // This picks the run holding byte a-1, the character before; at a of 0 it picks the first
      // run.
      if ((a > start && a <= start + r.length) || (a == 0 && start == 0)) {
        font = r.font;
        break;
      }
      start += r.length;
    }
  }
  SplitAt(runs, a);
  SplitAt(runs, b);
  std::vector<TTextRun> out;
  int start = 0;
  bool inserted = false;
  for (TTextRun& r : runs) {
    // The new run goes before the first run starting at or after a, and runs inside [a, b) are
    // dropped.
    if (!inserted && start >= a) {
      out.push_back({static_cast<int>(text.size()), font});
      inserted = true;
    }
    if (start < a || start >= b) out.push_back(r);
    start += r.length;
  }
  // An insertion at the end of the text has no run after it, so it is appended last.
  if (!inserted) out.push_back({static_cast<int>(text.size()), font});
  Merge(out);
  node.runs = std::move(out);
  // The typing font is used for one insertion only.
  node.hasTypingFont = false;
}

namespace {

// Text in a rich text file: the three special characters escaped, bytes
// beyond ASCII as \'hh (both bytes of a double-byte character, so that a
// second byte 0x5C is never taken for a backslash), line breaks as \par.
void AppendRtfText(std::string& out, std::string_view s) {
  char hex[8];
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '\r' || c == '\n') {
      // CR LF counts as one line break, and control characters other than tab and line breaks are
      // dropped.
      if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      out += "\\par\r\n";
    } else if (c == '\t') {
      out += "\\tab ";
    } else if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x80) {
      const size_t n = sjis::CharLen(s, i);
      for (size_t k = 0; k < n; ++k) {
        std::snprintf(hex, sizeof hex, "\\'%02x", static_cast<unsigned char>(s[i + k]));
        out += hex;
      }
      // Skips the trailing bytes already written as hex.
      i += n - 1;
    } else if (c >= 0x20) {
      out += static_cast<char>(c);
    }
  }
}

}  // namespace

std::string RichTextFile(const TObjNode& node) {
  const std::vector<TTextRun> runs = RichRuns(node);
  std::vector<std::string> fonts;
  std::vector<int64_t> colours;
  // Returns the value's index, appending it first when it is new, so both tables list values in
  // first-seen order.
  auto indexOf = [](auto& list, const auto& value) {
    auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end()) return static_cast<int>(it - list.begin());
    list.push_back(value);
    return static_cast<int>(list.size()) - 1;
  };
  // The box's own font is entered first and so becomes \f0, the default named by \deff0.
  indexOf(fonts, node.font.name);
  indexOf(colours, node.font.color);
  for (const TTextRun& r : runs) {
    indexOf(fonts, r.font.name);
    indexOf(colours, r.font.color);
  }
  // Code page 932 and charset 128 declare Shift-JIS.
  std::string out = "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl";
  for (size_t i = 0; i < fonts.size(); ++i) {
    out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset128 ";
    AppendRtfText(out, fonts[i]);
    out += ";}";
  }
  // The colour table opens with an empty automatic entry, which is why the \cf indices below add
  // 1.
  out += "}\r\n{\\colortbl ;";
  for (int64_t c : colours) {
    // Colours are 0x00BBGGRR, so red is the low byte: 0x0000FF gives red 255, green 0, blue 0.
    out += "\\red" + std::to_string(c & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) + "\\blue" +
           std::to_string((c >> 16) & 0xFF) + ";";
  }
  out += "}\r\n\\pard";
  int start = 0;
  for (const TTextRun& r : runs) {
    const TFont& f = r.font;
    // \fs is in half-points, so a size of 10 is written as 20. Each run restates every attribute
    // so none carries over from the run before.
    out += "\\f" + std::to_string(indexOf(fonts, f.name)) + "\\fs" + std::to_string(int64_t{f.size} * 2) + "\\cf" +
           std::to_string(indexOf(colours, f.color) + 1);
    out += f.bold ? "\\b" : "\\b0";
    out += f.italic ? "\\i" : "\\i0";
    out += f.underline ? "\\ul" : "\\ulnone";
    out += ' ';
    AppendRtfText(out, std::string_view(node.text).substr(start, r.length));
    start += r.length;
  }
  out += "\\par\r\n}\r\n";
  return out;
}

// ---- the editor control's display settings ----

std::vector<std::pair<std::string, std::string>> EditorSettings(const TObjNode& node) {
  // Values are strings, and the two switches are written as "1" or "0".
  return {
      {"tamaFontName", node.font.name},
      {"tamaFontSize", std::to_string(node.font.size)},
      {"tamaTabWidth", std::to_string(node.tabWidth)},
      {"tamaLineNumbers", node.lineNumbers ? "1" : "0"},
      {"tamaWordWrap", node.wordWrap ? "1" : "0"},
      {"tamaTextColor", std::to_string(node.font.color)},
      {"tamaBackColor", std::to_string(node.background)},
  };
}

void ApplyEditorSetting(TObjNode& node, std::string_view key, std::string_view value) {
  constexpr int32_t kNone = INT32_MIN;
  if (key == "tamaFontName") {
    // An empty font name is ignored.
    if (!value.empty()) node.font.name = std::string(value);
    return;
  }
  const int32_t n = Int(value, kNone);
  // A value that does not parse is ignored, and so is one that parses to INT32_MIN itself.
  if (n == kNone) return;
  if (key == "tamaFontSize") {
    // Font size and tab width must be positive, switches treat any non-zero value as on, and
    // colours take any value. Unknown keys are ignored.
    if (n > 0) node.font.size = n;
  } else if (key == "tamaTabWidth") {
    if (n > 0) node.tabWidth = n;
  } else if (key == "tamaLineNumbers") {
    node.lineNumbers = n != 0;
  } else if (key == "tamaWordWrap") {
    node.wordWrap = n != 0;
  } else if (key == "tamaTextColor") {
    node.font.color = n;
  } else if (key == "tamaBackColor") {
    node.background = n;
  }
}

}  // namespace tama::gui
