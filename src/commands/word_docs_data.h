// The description files as the build compiles them in (generated from
// src/commands/*.desc and src/engine/system_words.desc by
// tools/embed_word_docs.cmake). Read only through commands/word_docs.h.
#pragma once
#include <cstddef>

namespace tama::word_docs_data {

struct TSource {
  const char* family;  // the file's name without its extension
  const char* text;    // the whole file, Shift-JIS
};

extern const TSource kSources[];
extern const size_t kSourceCount;

}  // namespace tama::word_docs_data
