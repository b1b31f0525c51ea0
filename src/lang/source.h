// A program file as the tools that read programs without running them see it:
// the text the user wrote, its canonical text, and the way back from a
// canonical position to the line and column the user sees.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/normalize.h"

namespace tama::lang {

// A place in a source text: 1-based line and 1-based column, the column
// counting characters (a double-byte character is one column, so is a tab).
struct TPlace {
  int line = 0;
  int col = 0;
};

// The comment that silences the check: a comment whose text begins with
// "チェック無視". At the end of a line it silences that line; alone on a line
// it silences the next one.
inline constexpr std::string_view kSilenceWord = "チェック無視";

class TSourceFile {
 public:
  // name: the path as the user gave it (UTF-8); text: Shift-JIS, any line breaks.
  TSourceFile(std::string name, std::string_view text);

  const std::string& Name() const { return name_; }
  // Every line ended by CR LF, as the run-time reads files.
  const std::string& Source() const { return source_; }
  const std::string& Canonical() const { return canonical_; }
  const frontend::TSourceMap& Map() const { return map_; }

  // An unclosed literal or comment brace: the message and its 1-based line
  // (the canonical text then holds what was read up to the end).
  bool Unbalanced() const { return !unbalanced_.empty(); }
  const std::string& UnbalancedMessage() const { return unbalanced_; }
  int UnbalancedLine() const { return unbalancedLine_; }

  uint32_t SourceOffset(size_t canonicalOffset) const;
  TPlace PlaceOfCanonical(size_t canonicalOffset) const { return PlaceOfSource(SourceOffset(canonicalOffset)); }
  TPlace PlaceOfSource(size_t sourceOffset) const;
  // The offset in the source of a place (the end of its line when the column
  // lies beyond it).
  size_t SourceOffsetOf(TPlace place) const;
  int LineCount() const { return static_cast<int>(lineStarts_.size()); }
  // The text of a line without its line break; empty beyond the last line.
  std::string_view Line(int line) const;
  bool Silenced(int line) const;

 private:
  std::string name_;
  std::string source_;
  std::string canonical_;
  frontend::TSourceMap map_;
  std::string unbalanced_;
  int unbalancedLine_ = 0;
  std::vector<uint32_t> lineStarts_;
  std::vector<bool> silenced_;  // by 0-based line
};

}  // namespace tama::lang
