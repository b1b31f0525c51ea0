// The type tags of values. Every value carries a tag text; only these mean
// anything, and any other tag (system words carry descriptive ones) counts as
// none of them.
#pragma once
#include <string>

namespace tama {

inline constexpr char kTagString[] = "s";  // a string
inline constexpr char kTagNumber[] = "e";  // a number
inline constexpr char kTagHash[] = "hs";   // the text of a dictionary
// The value and tag of a dictionary made by assigning to an item of a word
// that did not exist.
inline constexpr char kTagDictionaryWord[] = "ハッシュ";

// Sets a one-letter tag ("s" or "e"), writing the text only when it differs
// (tags are set on every value read).
inline void SetTag(std::string& tag, const char (&letter)[2]) {
  if (tag.size() != 1 || tag[0] != letter[0]) tag.assign(1, letter[0]);
}
// The tag is exactly the one-letter tag.
inline bool IsTag(const std::string& tag, const char (&letter)[2]) { return tag.size() == 1 && tag[0] == letter[0]; }

}  // namespace tama
