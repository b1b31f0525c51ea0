// What the tools that explain the language (the language server's hover and
// completion) say about a word: a one-line summary and the reference entry,
// written in our own words and kept beside the command tables.
#pragma once
#include <optional>
#include <string_view>

namespace tama {

// Shift-JIS texts; the entry is Markdown and may be empty.
struct TWordDescription {
  std::string_view summary;
  std::string_view entry;
};

// The description of a command (by any of its names as registered, with its
// okurigana) or of a system word; nothing when none is written yet.
std::optional<TWordDescription> DescribeWord(std::string_view name);

}  // namespace tama
