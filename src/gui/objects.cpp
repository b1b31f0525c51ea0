// The object list, the object words, creation, lookup and destruction, and the
// interpreter's hooks for object reads and writes.
#include "gui/objects.h"

#include <algorithm>
#include <cstdio>

#include "engine/system_words.h"
#include "gui/debug.h"
#include "gui/kinds.h"
#include "gui/properties.h"
#include "gui/readers.h"
#include "support/number.h"
#include "words/tags.h"

namespace tama::gui {

namespace {

// The background new records get for white: kinds with the white trait, the fallback for the
// parent-colour trait, and a form's picture layer.
constexpr int64_t kWhite = 0xFFFFFF;

// A name written as a literal is its value; any other name is used as written.
std::string Unquoted(TTamaBase& t, std::string_view name) {
  // Only a leading double quote or backquote marks a literal, which the interpreter evaluates. Any
  // other name, including an empty one, is returned as written.
  if (!name.empty() && (name.front() == '"' || name.front() == '`')) return t.EvaluateText(name);
  return std::string(name);
}

// This is the vertical gap CreateObject adds below each non-form object. It is read from the word
// 部品配置間隔 at every creation, so a change takes effect for the next object.
int Spacing(TTamaBase& t) { return ReadInteger(t.QuickWord("部品配置間隔").Value(), 8); }

// Declared noreturn, so callers such as LiveObject can dereference the node straight after the
// null check.
[[noreturn]] void RaiseNotCreated(TTamaBase& t, std::string_view name) {
  t.Raise("オブジェクト\"" + std::string(name) + "\"は、作成されていません。");
}

// The ラベル's size as its caption gives it.
void FitNewLabel(TTamaBase& t, TObjNode& node) {
  // This needs the view. It runs after NewRecord has set the font and CreateObject has set the
  // caption, and it replaces the kind table's default size.
  TView& view = *Gui(t).view;
  node.w = view.TextWidth(node.font, node.text);
  node.h = view.TextHeight(node.font);
}

// What a new widget takes of the drawing font (the kind table says how much).
TFont FontForKind(int kind, const TFont& drawing) {
  // Kinds that take no font get a default-constructed TFont.
  TFont font;
  const TFontUse use = Kind(kind).font;
  if (use == TFontUse::kNone) return font;
  font.name = drawing.name;
  font.size = drawing.size;
  // Face-and-size kinds copy only the name and size. Every other kind that takes a font also
  // copies bold, italic and underline. Only face-and-colour kinds also take the colour.
  if (use != TFontUse::kFaceAndSize) {
    font.bold = drawing.bold;
    font.italic = drawing.italic;
    font.underline = drawing.underline;
  }
  if (use == TFontUse::kFaceAndColour) font.color = drawing.color;
  return font;
}

// Appends a record and returns a reference to it. The reference stays valid because the record is
// owned through a unique_ptr, even when later push_backs grow the vector.
TObjNode& NewRecord(TTamaBase& t, int kind, std::string name, const TFont& font) {
  TGuiState& g = Gui(t);
  auto node = std::make_unique<TObjNode>();
  node->name = std::move(name);
  node->kind = kind;
  // The number is the record's index in g.objects. Destroyed slots stay in the vector as null
  // pointers, so numbers are not reused until the list is cleared.
  node->number = static_cast<int>(g.objects.size());
  node->font = font;
  const TKindInfo& info = Kind(kind);
  node->w = info.w;
  node->h = info.h;
  // Kinds with the both-bars trait start with scrollBars set to 3.
  if (info.traits & kTraitBothBars) node->scrollBars = 3;
  if (info.traits & kTraitWhite) node->background = kWhite;
  if (info.traits & kTraitTransparent) node->transparent = true;
  // the colour of the window it is placed on
  if (info.traits & kTraitParentColour)
    node->background = !g.objects.empty() && g.objects[0]->background >= 0 ? g.objects[0]->background : kWhite;
  // The kind's init hook runs after all defaults so it can override them, and before the record
  // enters the list.
  if (info.init) info.init(*node);
  g.objects.push_back(std::move(node));
  return *g.objects.back();
}

void AddChild(TGuiState& g, int parent, int child) {
  // A parent number with no live record is ignored.
  if (TObjNode* p = g.Find(parent)) p->children.push_back(child);
}

void RemoveChild(TGuiState& g, int parent, int child) {
  if (TObjNode* p = g.Find(parent)) {
    auto& c = p->children;
    // Erase-remove drops every occurrence of the child number. A missing parent or child changes
    // nothing.
    c.erase(std::remove(c.begin(), c.end(), child), c.end());
  }
}

// The object word of a live object for a write (その is already set).
TObjNode& LiveObject(TTamaBase& t, const THashNode& word) {
  TObjNode* node = ObjectOfWord(t, word);
  if (!node) RaiseNotCreated(t, word.Name);
  return *node;
}

// The row of a property name: a literal or a parenthesised text is its
// value, and a name that is not a property may be a word whose value is one.
int PropertyOf(TTamaBase& t, const TObjNode& node, std::string& property) {
  // A quoted or parenthesised property is replaced by its evaluated text before the lookup.
  if (!property.empty() && (property.front() == '"' || property.front() == '`' || property.front() == '('))
    property = t.EvaluateText(property);
  int index = PropertyIndex(t, property);
  // When the name is no property but is a defined word, the word's value is tried as the property
  // name. The property is rewritten only on success, so the error quotes what was written.
  if (index < 0 && t.words.Find(property, false)) {
    std::string value = t.EvaluateText(property);
    index = PropertyIndex(t, value);
    if (index >= 0) property = std::move(value);
  }
  // RaiseUndefinedSetting is noreturn, so callers never receive -1.
  if (index < 0) RaiseUndefinedSetting(t, node, property);
  return index;
}

// Writes the property inside the guard of writes: whatever fails is reported
// as the failed setting of this object.
void GuardedWrite(TTamaBase& t, TObjNode& node, std::string_view propertyText, std::string_view valueText) {
  std::string property(propertyText);
  // PropertyOf may rewrite `property` to the resolved name, and the failure message then quotes
  // that name.
  const int index = PropertyOf(t, node, property);
  // the name and kind as they were when the write began (a write may destroy)
  const std::string failed =
      "オブジェクト\"" + node.name + "\"(" + KindWord(node.kind) + ")の項目,\"" + std::string(property) + "\"の設定に失敗しました。";
  // An ETama from the write is replaced by the single message naming the object, kind and
  // property. A standard exception's own text is appended to that message.
  try {
    WriteProperty(t, node, index, valueText);
  } catch (const ETama&) {
    t.Raise(failed);
  } catch (const std::exception& e) {
    t.Raise(failed + e.what());
  }
}

TValue ReadIndexed(TTamaBase& t, TObjNode& node, std::string_view propertyText) {
  // This is a mutable copy because PropertyOf may rewrite it.
  std::string property(propertyText);
  return ReadProperty(t, node, PropertyOf(t, node, property));
}

// ---- the hooks ----

void HookSetValue(TTamaBase& t, THashNode& word, const std::string& value) {
  // Raises before anything is written when the word's object is gone.
  TObjNode& node = LiveObject(t, word);
  const int index = Kind(node.kind).valueProperty;
  if (index < 0) {
    // the kinds without a value of their own keep the text in their word
    word.SetValue(value);
    return;
  }
  const std::string property = PropertyNameOf(index);
  // The raw text is wrapped as a string-tagged TValue and rendered with ItemForm, so it reaches
  // GuardedWrite as a value text like those HookSetProperty passes.
  std::string item = TValue{value, kTagString}.ItemForm();
  GuardedWrite(t, node, property, item);
}

void HookSetProperty(TTamaBase& t, THashNode& word, std::string_view property, std::string_view valueText) {
  // その is set before the liveness check, so it names the word even when the write then raises.
  SetSono(t, word);
  GuardedWrite(t, LiveObject(t, word), property, valueText);
}

TValue HookReadProperty(TTamaBase& t, THashNode& word, std::string_view property) {
  // Unlike the write hooks, reads leave その unchanged.
  TObjNode* node = ObjectOfWord(t, word);
  if (!node) RaiseNotCreated(t, word.Name);
  return ReadIndexed(t, *node, property);
}

TValue HookReadValue(TTamaBase& t, THashNode& word) {
  TObjNode* node = ObjectOfWord(t, word);
  if (!node) RaiseNotCreated(t, word.Name);
  return ObjectValue(t, *node);
}

bool HookInvokeEvent(TTamaBase& t, std::string_view object, std::string_view event) {
  const int slot = SlotOfProperty(PropertyIndex(t, event));
  // Returning false for a name with no slot lets the caller treat it otherwise. The object is
  // looked up only after this, so a missing object raises only for real event names.
  if (slot < 0) return false;
  TObjNode& node = ObjectForRead(t, object);
  // The generic event slot is dispatched directly. Any other slot goes through RaiseSlotEvent.
  if (slot == kSlotEvent)
    Dispatch(t, node.number);
  else
    RaiseSlotEvent(t, node, slot);
  return true;
}

}  // namespace

void Install(TTamaBase& t) {
  // Each hook is a plain assignment, so calling Install again overwrites the previous hooks.
  t.setObjectValue = HookSetValue;
  t.setObjectProperty = HookSetProperty;
  t.readObjectProperty = HookReadProperty;
  t.readObjectValue = HookReadValue;
  t.invokeObjectEvent = HookInvokeEvent;
  t.resetObjects = ResetObjects;
  InstallDebugHook(t);
}

void ResetObjects(TTamaBase& t) {
  TGuiState& g = Gui(t);
  TEventLoop* loop = t.host.Loop();
  // Index 0 is skipped: 母艦's view is not told Destroyed here. Null slots left by earlier
  // destructions are skipped too. Frame timers are cancelled before the view drops each record.
  for (size_t i = 1; i < g.objects.size(); ++i) {
    if (!g.objects[i]) continue;
    if (loop && g.objects[i]->frameTimer) loop->CancelTimer(g.objects[i]->frameTimer);
    g.view->Destroyed(*g.objects[i]);
  }
  // Clearing both lists frees every record, the deferred ones included. The numbering restarts, so
  // the new 母艦 is record 0 again.
  g.objects.clear();
  g.deferred.clear();
  TObjNode& main = NewRecord(t, kForm, kMainWindowWord, TFont{});
  main.parent = -1;
  main.w = 640;
  main.h = 400;
  // at the centre of the work area; hidden until the start of the run shows
  // it (or 母艦浮上 does)
  const TWorkArea area = g.view->WorkArea();
  // For example, a work area at (0, 0) sized 1920×1080 puts the 640×400 母艦 at (640, 340).
  main.x = area.x + (area.w - main.w) / 2;
  main.y = area.y + (area.h - main.h) / 2;
  main.visible = false;
  main.text = "たまかず";
  main.imgNumber = 0;
  // The placement cursor that CreateObject uses when a position is omitted.
  t.textX = t.textY = 10;
  g.centering = false;
  // If その names an object, it becomes an empty variable with Id -1. This is needed because the
  // rebuilt list may reuse the number it held.
  if (THashNode* so = t.words.Find("そ", false); so && so->Kind == wkObject) {
    so->Kind = wkVariable;
    so->Id = -1;
    so->Tag.clear();
    so->SetValue({});
  }
  // The program timer is cancelled in the loop before its id is cleared; with no loop, only the id
  // is cleared.
  if (g.timer) {
    if (TEventLoop* loop = t.host.Loop()) loop->CancelTimer(g.timer);
    g.timer = 0;
  }
  g.timerLabel = {};
  g.lastQueued.reset();
  g.lastQueuedAt = {};
  g.timerLabelName.clear();
  g.timerLabelFile.clear();
  g.drawnText.clear();
  g.icon.clear();
  g.iconObject = -1;
  g.trayIcon = false;
  g.cursorShown = true;
}

// ---- creation ----

void CreateObject(TTamaBase& t, std::string_view position, bool positionOmitted, std::string_view nameText,
                  std::string_view kindWord) {
  TGuiState& g = Gui(t);
  const std::string name = Unquoted(t, nameText);
  // Any existing word of that name blocks creation, whether or not it is an object.
  if (t.words.Find(name, false)) t.Raise("オブジェクト\"" + name + "\"は、既に存在するので、作成できません。");
  // An omitted position keeps the placement cursor.
  TPoint at{t.textX, t.textY};
  if (!positionOmitted && !ReadPoint(t, position, at))
    t.Raise("オブジェクト\"" + name + "\"は、未定義なので、作成できません。座標指定に誤りがあります。\"" +
            std::string(position) + "\"");
  const TFont drawing = DrawingFont(t);
  const int kind = KindOfWord(kindWord);
  // Menus are refused here; MakeFromName routes names ending in the menu word to a separate menu
  // sentence.
  if (kind < 0 || kind == kMenu)
    t.Raise("オブジェクト\"" + std::string(kindWord) + "\"は、未定義なので、作成できません。");
  const TFont font = FontForKind(kind, drawing);
  std::string_view word = KindWord(kind);
  std::string caption = name;
  // The kind word is stripped from the end of the name to form the caption. For example, a name
  // made of 開く plus the button's kind word gives the caption 開く. A name equal to the kind word
  // gives an empty caption.
  if (name.size() >= word.size() && std::string_view(name).substr(name.size() - word.size()) == word)
    caption.resize(name.size() - word.size());

  TObjNode& node = NewRecord(t, kind, name, font);
  if (HasTrait(kind, kTraitCaption)) node.text = caption;
  if (kind == kLabel) FitNewLabel(t, node);
  if (kind == kButton) {
    // wide enough for the caption, and never narrower than a "W" per byte of it
    node.w = std::max(node.w, ClampInt(int64_t{g.view->TextWidth(font, caption)} + 10));
    // The width is the largest of the kind default, the caption width plus 10, and the "W" width
    // times the caption's byte count. For example, a "W" 10 wide and a 6-byte caption give at
    // least 60.
    node.w = std::max(node.w, ClampInt(int64_t{TextWidth("W", 12)} * static_cast<int64_t>(caption.size())));
  }
  // Forms are centred on the screen and have no parent. They set the cursor's y to the requested y
  // without advancing it past their height.
  if (kind == kForm) {
    node.parent = -1;
    node.x = ClampInt((int64_t{g.view->ScreenWidth()} - node.w) / 2);
    node.y = ClampInt((int64_t{g.view->ScreenHeight()} - node.h) / 2);
    t.textY = at.y;
  } else {
    node.parent = 0;
    // With centring on, the requested x is ignored. For example, 母艦 640 wide and an object 100
    // wide give x = 270.
    node.x = g.centering ? ClampInt((int64_t{g.Main().w} - node.w) / 2) : at.x;
    node.y = at.y;
    // The cursor moves below the new object. For example, y 10, height 24 and spacing 8 give a
    // next y of 42. ClampInt keeps the sum within int.
    t.textY = ClampInt(int64_t{at.y} + node.h + Spacing(t));
    // Non-form objects always start as children of 母艦; Reparent moves them later.
    AddChild(g, 0, node.number);
  }
  node.visible = true;
  // From here on the form is reached through its number, because a second record is appended
  // below.
  const int number = node.number;
  g.view->Created(node);
  if (kind == kForm) {
    // the picture layer that covers the client area and carries the mouse events
    TObjNode& img = NewRecord(t, kImage, "img", TFont{});
    img.parent = number;
    img.w = g.objects[number]->w;
    img.h = g.objects[number]->h;
    img.background = kWhite;
    g.objects[number]->imgNumber = img.number;
    g.objects[number]->children.push_back(img.number);
    g.view->Created(img);
  }
  // The object word is registered last. It carries the record number as its Id and the kind word
  // as its tag, and only then does その name it.
  auto wordNode = std::make_shared<THashNode>(name, false, TPos{}, wkObject, number, KindWord(kind), "", "");
  t.AddWord(wordNode);
  SetSono(t, *wordNode);
}

void MakeFromName(TTamaBase& t, std::string_view nameIn) {
  const std::string name(TrimControl(nameIn));
  if (name.empty()) t.Raise("\"作る\"命令の引数に誤りがあります。オブジェクト名がありません。");
  // The kind comes from the name's ending.
  const int kind = KindNameEndsWith(name);
  std::string sentence;
  // A name with no recognised kind ending becomes a button. A name ending in the menu kind word
  // gets a menu-creation sentence instead.
  if (kind < 0 || kind == kMenu) {
    std::string_view menu = KindWord(kMenu);
    const bool isMenu = name.size() >= menu.size() && name.compare(name.size() - menu.size(), menu.size(), menu) == 0;
    sentence = name + (isMenu ? "を,メニュー作成;" : "を,ボタンとして,作成;");
  } else {
    // For example, a name ending in kind K's word gives the sentence "<name>を,<K>として,作成;".
    sentence = name + "を," + KindWord(kind) + "として,作成;";
  }
  // the sentence runs as a program text of its own (in the canonical form
  // already, and on the current line); its errors come back here
  try {
    TTextRef text = MakeText(sentence);
    // The nested scope object lives for the whole loop, so every sentence runs inside it.
    TTamaBase::TNested nested(t);
    t.Jump({text, text->begin()});
    while (t.cur && *t.cur) {
      const char* before = t.cur;
      t.ExecuteSentence(t.cur);
      // Stopping when a sentence leaves the cursor where it was keeps a sentence that consumes
      // nothing from looping forever.
      if (t.cur == before) break;
    }
  } catch (const std::exception& e) {
    // Standard exceptions from the sentence are raised again with the 作る command marker appended.
    t.Raise(std::string(e.what()) + "(\"作る\"命令にて)");
  }
}

// ---- lookup ----

TObjNode* ObjectOfWord(TTamaBase& t, const THashNode& word) {
  // Non-object words give null without touching the list.
  if (word.Kind != wkObject) return nullptr;
  return Gui(t).Find(word.Id);
}

TObjNode& ObjectForRead(TTamaBase& t, std::string_view nameText) {
  const std::string name = Unquoted(t, nameText);
  THashNode* word = t.words.Find(name, false);
  // There are three distinct errors: an undefined word, a word that is not an object, and an
  // object word whose record is gone.
  if (!word) t.Raise("単語\"" + name + "\"は、定義されていません。");
  if (word->Kind != wkObject) t.Raise("\"" + name + "\"は、オブジェクトではありません。");
  TObjNode* node = Gui(t).Find(word->Id);
  if (!node) RaiseNotCreated(t, name);
  return *node;
}

THashNode* WordOf(TTamaBase& t, const TObjNode& node) {
  // Destroyed records have their name cleared, so they never map back to a word.
  if (node.name.empty()) return nullptr;
  THashNode* word = t.words.Find(node.name, false);
  // The word must still be an object word with this record's number. A name reused for a variable
  // or for a newer object gives null.
  return word && word->Kind == wkObject && word->Id == node.number ? word : nullptr;
}

void SetSono(TTamaBase& t, const THashNode& word) {
  // On first use その is created as a new word copied from `word`; after that it is overwritten in
  // place.
  THashNodeRef so = t.words.FindRef("そ", false);
  if (!so) {
    so = std::make_shared<THashNode>("そ", false, -1, "");
    so->CopyFrom(word);
    t.AddWord(so);
    return;
  }
  // The copy is skipped when `word` is その itself.
  if (so.get() != &word) so->CopyFrom(word);
}

// ---- destruction ----

void DestroyByName(TTamaBase& t, std::string_view nameText) {
  const std::string name = Unquoted(t, nameText);
  THashNode* word = t.words.Find(name, false);
  if (!word) t.Raise("オブジェクト\"" + name + "\"が特定できません。");
  TObjNode* node = ObjectOfWord(t, *word);
  if (!node) {
    // a word without a live object: only the word goes (a system word stays,
    // as a protected one does)
    if (!word->Protected && !TTamaBase::IsSystemWord(*word)) t.RemoveWord(name, false);
    return;
  }
  // 母艦 (record 0) is never destroyed by name. The call does nothing and leaves its word in place.
  if (node->number == 0) return;
  DestroyObject(t, *node);
  // DestroyObject removes the word only when WordOf matches. This removes an object word of the
  // name that is still left afterwards.
  if (THashNode* left = t.words.Find(name, false); left && left->Kind == wkObject) t.RemoveWord(name, false);
}

void DestroyAll(TTamaBase& t) {
  TGuiState& g = Gui(t);
  // Children destroyed through their parent leave null slots, which the loop skips. Index 0 is
  // never visited.
  for (size_t i = 1; i < g.objects.size(); ++i)
    if (TObjNode* node = g.objects[i].get()) DestroyObject(t, *node);
}

void DestroyObject(TTamaBase& t, TObjNode& node) {
  TGuiState& g = Gui(t);
  const int number = node.number;
  // Numbers 0 and below are refused. So is a record that is no longer the list's entry for its
  // number, which makes a second call on a deferred record do nothing.
  if (number <= 0 || g.Find(number) != &node) return;
  // what is placed on a container goes with it
  const std::vector<int> children = node.children;
  for (int child : children)
    if (TObjNode* c = g.Find(child); c && c->parent == number) DestroyObject(t, *c);
  // The kind's empty action runs first, while the record still has its word and view.
  if (const TNodeAction empty = Kind(node.kind).empty) empty(t, node);
  node.visible = false;
  if (THashNode* word = WordOf(t, node)) t.RemoveWord(word->Name, false);
  RemoveChild(g, node.parent, number);
  g.view->Destroyed(node);
  node.name.clear();
  // The slot in g.objects becomes null, and the record lives on in the deferred list. References
  // to it stay valid until FreeDeferred clears that list.
  g.deferred.push_back(std::move(g.objects[number]));
}

void FreeDeferred(TTamaBase& t) { Gui(t).deferred.clear(); }

// ---- containers ----

void Reparent(TTamaBase& t, TObjNode& node, TObjNode& container) {
  TGuiState& g = Gui(t);
  // the container must not be the object or lie on it
  for (TObjNode* p = &container; p; p = p->parent >= 0 && p->parent != p->number ? g.Find(p->parent) : nullptr) {
    if (p == &node) t.Raise(node.name + "を、" + container.name + "へ、親変更に失敗。");
  }
  RemoveChild(g, node.parent, node.number);
  node.parent = container.number;
  // On a tab page the object joins the currently active page; on any other container it goes to
  // page 0.
  node.page = container.kind == kTabPage ? container.activePage : 0;
  container.children.push_back(node.number);
  g.view->Changed(node);
}

// ---- properties ----

int PropertyIndex(TTamaBase& t, std::string_view name) {
  // Linear search over t.foldedProperties. The result is the name's position there, compared after
  // the same folding.
  const std::string folded = FoldOkurigana(name);
  const auto& names = t.foldedProperties;
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == folded) return static_cast<int>(i);
  return -1;
}

TValue ReadPropertyOf(TTamaBase& t, std::string_view objectName, std::string_view property) {
  return ReadIndexed(t, ObjectForRead(t, objectName), property);
}

void WritePropertyOf(TTamaBase& t, std::string_view objectNameText, std::string_view property,
                     std::string_view value) {
  const std::string name = Unquoted(t, objectNameText);
  // FindRef holds a shared reference, so the word stays alive through SetSono and the write even
  // if the write removes it from the table.
  THashNodeRef word = t.words.FindRef(name, false);
  if (!word) RaiseNotCreated(t, name);
  SetSono(t, *word);
  GuardedWrite(t, LiveObject(t, *word), property, value);
}

TValue ObjectValue(TTamaBase& t, TObjNode& node) {
  // Text and value properties are read and retagged as string or number. Picture kinds give the
  // trimmed value kept in their word, or empty when the word is gone.
  switch (const int index = Kind(node.kind).valueProperty; index) {
    case kPropText:
    case kPropValue: {
      TValue v = ReadProperty(t, node, index);
      v.tag = index == kPropText ? kTagString : kTagNumber;
      return v;
    }
    case kPropPicture: {
      const THashNode* word = WordOf(t, node);
      return {word ? std::string(TrimControl(word->Value())) : std::string(), kTagString};
    }
    case kPropSelText:
      // An out-of-range or negative selection gives empty text.
      if (node.treeSelected >= 0 && node.treeSelected < static_cast<int>(node.tree.size()))
        return {node.tree[node.treeSelected].text, kTagString};
      return {std::string(), kTagString};
    default:
      // Raise does not return, so no value follows this case.
      t.Raise("オブジェクト\"" + node.name + "\"から、直接値を得ることは出来ません。");
  }
}

void RaiseUndefinedSetting(TTamaBase& t, const TObjNode& node, std::string_view property) {
  t.Raise("オブジェクト\"" + node.name + "\"(\"" + KindWord(node.kind) + "\")の設定項目\"" + std::string(property) +
          "\"は未定義です。");
}

void Changed(TTamaBase& t, TObjNode& node) { Gui(t).view->Changed(node); }

}  // namespace tama::gui
