/*
 * Builds a program file's views for reading without running it: the user's text with CR LF breaks,
 * a canonical copy that the frontend normalizes in place while filling a source map, a table of
 * byte offsets where lines start, and one silence flag per line. A canonical offset is turned into
 * a user position in two steps: the map's origin table gives the source byte, then a binary search
 * over the line starts and a count of Shift-JIS characters give line and column. A normalize error
 * does not stop construction; its message and row are kept.
 */
#include "lang/source.h"

#include <algorithm>

#include "engine/source_file.h"
#include "sjis/sjis.h"

namespace tama::lang {

namespace {

// The text of a comment after its mark and the blanks that follow it.
std::string_view CommentText(std::string_view c) {
  // A "//" comment loses both slashes; any other loses its first character, measured with CharLen
  // so a double-byte mark goes whole.
  if (c.substr(0, 2) == "//") c.remove_prefix(2);
  else if (!c.empty()) c.remove_prefix(sjis::CharLen(c, 0));
  // Strips spaces, tabs and full-width blanks until some other character or the end.
  for (;;) {
    if (!c.empty() && (c[0] == ' ' || c[0] == '\t')) c.remove_prefix(1);
    else if (c.substr(0, 2) == "　") c.remove_prefix(2);
    else return c;
  }
}

}  // namespace

TSourceFile::TSourceFile(std::string name, std::string_view text)
    : name_(std::move(name)), source_(JoinLinesCrLf(text)), canonical_(source_) {
  // The error is stored rather than rethrown, so a file with an unclosed brace still gets its line
  // table and silence flags.
  try {
    frontend::NormalizeSource(canonical_, &map_);
  } catch (const frontend::TNormalizeError& e) {
    unbalanced_ = e.what();
    unbalancedLine_ = e.row();
  }
  // Each CR LF adds the offset just after it; for "a\r\nb" the table is {0, 3}, two lines.
  lineStarts_.push_back(0);
  for (size_t i = 0; i + 1 < source_.size(); ++i)
    if (source_[i] == '\r' && source_[i + 1] == '\n') lineStarts_.push_back(static_cast<uint32_t>(i + 2));
  // the text ends with a line break: no line begins after it
  if (lineStarts_.size() > 1 && lineStarts_.back() >= source_.size()) lineStarts_.pop_back();
  // One flag more than there are lines, so a lone silencing comment on the last line still has a
  // slot for the line after it.
  silenced_.assign(lineStarts_.size() + 1, false);
  for (const auto& c : map_.comments) {
    if (CommentText(std::string_view(source_).substr(c.begin, c.end - c.begin)).substr(0, kSilenceWord.size()) !=
        kSilenceWord)
      continue;
    const TPlace at = PlaceOfSource(c.begin);
    // code before the comment on its line: that line; otherwise the next
    std::string_view before = Line(at.line).substr(0, c.begin - lineStarts_[at.line - 1]);
    // Any character before the comment other than a space, tab or full-width blank counts as code.
    bool code = false;
    for (size_t i = 0; i < before.size(); i += sjis::CharLen(before, i))
      if (before[i] != ' ' && before[i] != '\t' && before.substr(i, 2) != "　") code = true;
    const size_t line = static_cast<size_t>(code ? at.line : at.line + 1);
    // A target line past the flag vector is dropped.
    if (line - 1 < silenced_.size()) silenced_[line - 1] = true;
  }
}

// origin maps each canonical byte to a source byte; offsets past its end clamp to the last entry,
// and an empty map gives 0.
uint32_t TSourceFile::SourceOffset(size_t canonicalOffset) const {
  if (map_.origin.empty()) return 0;
  return map_.origin[std::min(canonicalOffset, map_.origin.size() - 1)];
}

TPlace TSourceFile::PlaceOfSource(size_t offset) const {
  offset = std::min(offset, source_.size());
  auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), static_cast<uint32_t>(offset));
  const size_t line = static_cast<size_t>(it - lineStarts_.begin());  // 1-based
  int col = 1;
  for (size_t i = lineStarts_[line - 1]; i < offset; i += sjis::CharLen(source_, i)) ++col;
  return {static_cast<int>(line), col};
}

size_t TSourceFile::SourceOffsetOf(TPlace place) const {
  if (place.line < 1 || place.line > LineCount()) return source_.size();
  std::string_view line = Line(place.line);
  size_t i = 0;
  // The walk stops at the line's end, so a column beyond it yields the line end.
  for (int col = 1; col < place.col && i < line.size(); ++col) i += sjis::CharLen(line, i);
  return lineStarts_[place.line - 1] + i;
}

std::string_view TSourceFile::Line(int line) const {
  if (line < 1 || line > LineCount()) return {};
  const size_t begin = lineStarts_[line - 1];
  size_t end = begin;
  while (end < source_.size() && source_[end] != '\r') end += sjis::CharLen(source_, end);
  return std::string_view(source_).substr(begin, end - begin);
}

bool TSourceFile::Silenced(int line) const {
  return line >= 1 && static_cast<size_t>(line) <= silenced_.size() && silenced_[line - 1];
}

}  // namespace tama::lang
