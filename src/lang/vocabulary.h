// The vocabulary as the tools that read programs without running them see it:
// every command of the registration tables with its family, aliases and
// argument pattern, the system words, the object kinds and their properties.
// Names are Shift-JIS, as in the tables.
#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/command.h"
#include "engine/system_words.h"

namespace tama::lang {

struct TCommandEntry {
  const TCommandDef* def;  // name as registered (with okurigana), pattern, id
  const char* family;      // the family's short name
  std::string folded;      // the name it is filed under
  std::vector<std::string> slots;  // the particles of the pattern
};

class TVocabulary {
 public:
  static const TVocabulary& Get();

  // A command as the executor finds a sentence's last word: the folded name
  // first, then the word as written. nullptr when none.
  const TCommandEntry* FindCommand(std::string_view word) const;
  // A command filed under exactly this name (the exact lookup of values).
  const TCommandEntry* FindFiled(std::string_view name) const;
  // The names of one command (the entry's own first), in table order.
  std::vector<const TCommandEntry*> NamesOf(const TCommandEntry& e) const;
  std::span<const TCommandEntry> Commands() const { return commands_; }

  const TSystemWordDef* FindSystemWord(std::string_view name) const;
  std::span<const TSystemWordDef> SystemWords() const { return SystemWordDefs(); }

  // The index of a property name (compared folded), -1 for none.
  int PropertyIndex(std::string_view name) const;
  // Whether a word (folded) is one of the nine event names a sentence may
  // invoke on an object ("ボタンの、クリックした時").
  bool IsInvokableEvent(std::string_view word) const;

 private:
  TVocabulary();
  std::vector<TCommandEntry> commands_;
  std::unordered_map<std::string, size_t> byFolded_;
  std::unordered_map<std::string, const TSystemWordDef*> systemWords_;
  std::vector<std::string> foldedProperties_;
  std::vector<std::string> invokable_;
};

// The edit distance of two texts counted in Shift-JIS characters.
size_t CharDistance(std::string_view a, std::string_view b);

}  // namespace tama::lang
