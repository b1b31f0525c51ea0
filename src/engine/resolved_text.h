// What is kept of one program text (engine-internal): the tokens by position,
// the block shapes, the conditions, and the compiled value texts.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <new>
#include <vector>

#include "engine/resolve.h"
#include "words/text.h"

namespace tama {

struct TResolvedText final : TTextCache {
  TResolvedText() = default;
  ~TResolvedText() override;
  // By offset: 1 + the index of what was read there, 0 for nothing. Zeroed
  // pages cost nothing until a position is read.
  uint32_t* tokenAt = nullptr;
  uint32_t* blockAt = nullptr;
  uint32_t* conditionAt = nullptr;
  uint32_t* branchAt = nullptr;
  std::deque<TToken> tokens;  // never moved: items on the stack point into them
  std::vector<TBlockShape> blocks;
  std::vector<TConditionShape> conditions;
  std::vector<TBranchShape> branches;
};

// The resolved forms of a text, made on first use.
TResolvedText& ResolvedOf(const TText& text);

// A table by offset over the whole text, made on first use.
inline uint32_t* TableOf(uint32_t*& table, const TText& text) {
  if (!table) {
    table = static_cast<uint32_t*>(std::calloc(text.size() + 1, sizeof(uint32_t)));
    if (!table) throw std::bad_alloc();
  }
  return table;
}

inline uint32_t OffsetOf(const TText& text, const char* p) { return static_cast<uint32_t>(p - text.begin()); }

}  // namespace tama
