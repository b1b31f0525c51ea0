/*
 * Keeps the vocabulary in one lazily built instance: the constructor flattens every command
 * family's definitions into one list, indexes them by okurigana-folded name, and collects the
 * system words, the folded property names and the event names a sentence may invoke. Lookups fold
 * the word the same way before comparing. CharDistance gives an edit distance that counts a
 * double-byte character as one.
 */
#include "lang/vocabulary.h"

#include <algorithm>

#include "commands/families.h"
#include "sjis/sjis.h"
#include "words/hash.h"

namespace tama::lang {

const TVocabulary& TVocabulary::Get() {
  // A function-local static: built on first use, and its initialization is thread-safe.
  static const TVocabulary v;
  return v;
}

TVocabulary::TVocabulary() {
  for (const TCommandFamily& f : AllCommandFamilies())
    for (size_t i = 0; i < f.count; ++i)
      commands_.push_back({&f.defs[i], f.family, FoldOkurigana(f.defs[i].name), PatternSlots(f.defs[i].pattern)});
  // emplace keeps the first entry for a key, so when two definitions fold alike the earlier one in
  // table order wins lookups.
  for (size_t i = 0; i < commands_.size(); ++i) byFolded_.emplace(commands_[i].folded, i);
  for (const TSystemWordDef& d : SystemWordDefs()) systemWords_.emplace(d.name, &d);
  for (const char* name : PropertyNames()) foldedProperties_.push_back(FoldOkurigana(name));
  // the event names the executor tries after an object when a sentence's
  // last word is no command
  for (const char* name : {"イベント", "クリックした時", "ダブルクリックした時", "マウス押した時", "マウス離した時",
                           "キー押した時", "キー離した時", "変更した時", "マウス動かした時"})
    invokable_.push_back(FoldOkurigana(name));
}

const TCommandEntry* TVocabulary::FindCommand(std::string_view word) const {
  if (word.empty()) return nullptr;
  if (auto it = byFolded_.find(FoldOkurigana(word)); it != byFolded_.end()) return &commands_[it->second];
  // The unfolded word is tried as a key too; it matches only an entry whose folded name equals the
  // word as written.
  return FindFiled(word);
}

const TCommandEntry* TVocabulary::FindFiled(std::string_view name) const {
  auto it = byFolded_.find(std::string(name));
  return it == byFolded_.end() ? nullptr : &commands_[it->second];
}

// Aliases are the other entries sharing the definition's id, found by scanning every command.
std::vector<const TCommandEntry*> TVocabulary::NamesOf(const TCommandEntry& e) const {
  std::vector<const TCommandEntry*> out{&e};
  for (const TCommandEntry& c : commands_)
    if (&c != &e && c.def->id == e.def->id) out.push_back(&c);
  return out;
}

const TSystemWordDef* TVocabulary::FindSystemWord(std::string_view name) const {
  auto it = systemWords_.find(std::string(name));
  return it == systemWords_.end() ? nullptr : it->second;
}

int TVocabulary::PropertyIndex(std::string_view name) const {
  const std::string folded = FoldOkurigana(name);
  // Linear scan; the index is the position in PropertyNames order.
  for (size_t i = 0; i < foldedProperties_.size(); ++i)
    if (foldedProperties_[i] == folded) return static_cast<int>(i);
  return -1;
}

bool TVocabulary::IsInvokableEvent(std::string_view word) const {
  const std::string folded = FoldOkurigana(word);
  return std::find(invokable_.begin(), invokable_.end(), folded) != invokable_.end();
}

// Both texts are split into characters, then a single-row Levenshtein table is filled; "abc" and
// "abd" are 1 apart.
size_t CharDistance(std::string_view a, std::string_view b) {
  auto chars = [](std::string_view s) {
    std::vector<std::string_view> out;
    for (size_t i = 0; i < s.size();) {
      const size_t n = sjis::CharLen(s, i);
      out.push_back(s.substr(i, n));
      i += n;
    }
    return out;
  };
  const auto x = chars(a), y = chars(b);
  std::vector<size_t> row(y.size() + 1);
  for (size_t j = 0; j <= y.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= x.size(); ++i) {
    // diag holds the previous row's value at j-1 before that cell is overwritten.
    size_t diag = row[0];
    row[0] = i;
    for (size_t j = 1; j <= y.size(); ++j) {
      const size_t up = row[j];
      // Deletion, insertion, or substitution costing 0 when the characters are equal.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (x[i - 1] == y[j - 1] ? 0 : 1)});
      diag = up;
    }
  }
  return row[y.size()];
}

}  // namespace tama::lang
