/*
 * Implements the token readers declared in the scanner header over a zero-terminated canonical
 * text; each moves the caller's cursor past what it reads. Double-byte characters are stepped over
 * whole by their lead byte, so a trail byte is never taken for a delimiter, quote, backslash or
 * parenthesis. ReadLiteral and ReadParenthesised throw TScanError when the closing quote or
 * parenthesis is not found. QuoteValue and UnquoteValue convert between a value and its
 * back-quoted form, where an inner backquote is doubled.
 */
#include "frontend/scanner.h"

#include "support/number.h"

namespace tama::frontend {

std::string_view ReadWord(const char*& p) {
  SkipSpaces(p);
  const char* start = p;
  while (*p) {
    // A lead byte counts as a two-byte character only when a non-zero byte follows it; a lead byte
    // just before the terminator is stepped over as one byte.
    if (sjis::IsLead(*p) && p[1]) {
      p += 2;
      continue;
    }
    if (sjis::IsDelimiter(*p)) break;
    ++p;
  }
  return {start, static_cast<size_t>(p - start)};
}

namespace {
inline int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
}  // namespace

std::string_view ReadLabelDefinition(const char* begin, const char*& p) {
  const char* star = p;
  // "**" is passed over whole and gives no name.
  if (p[1] == '*') {
    p += 2;
    return {};
  }
  ++p;
  const std::string_view name = ReadWord(p);
  if (name.empty()) return {};
  // Walks back over spaces and tabs from the byte before the star. In "\r\n3:*loop" the walk stops
  // on ':', so the star stands first on its line.
  const char* b = star - 1;
  while (b >= begin && (*b == ' ' || *b == '\t')) --b;
  const bool startOk = b < begin || *b == '\t' || *b == '\n' || *b == '\r' || *b == ':';
  // The name must end the line, so "*a b" gives empty because ReadWord stops on the space.
  const bool endOk = *p == 0 || *p == '\n' || *p == '\r';
  return startOk && endOk ? name : std::string_view();
}

std::string ReadNumber(const char*& p) {
  SkipBlanks(p);
  std::string sign;
  if (*p == '+' || *p == '-') {
    sign = *p;
    ++p;
  }
  // A hex number keeps its sign: "-$1F" gives "-31", and "$" with no hex digits gives "0".
  if (*p == '$') {
    ++p;
    unsigned long long v = 0;
    while (HexValue(*p) >= 0) {
      v = (v << 4) | static_cast<unsigned>(HexValue(*p));
      ++p;
    }
    return sign + std::to_string(v);
  }
  // digits, a fraction only when a digit follows the point, an exponent only
  // when it is complete ("1.e3" reads 1, "1.5E" reads 1.5)
  const char* s = p;
  p = SkipDecimalNumber(p, NumberSyntax::kProgram);
  if (p == s) return sign;  // no digits: a sign alone, or nothing
  return sign + std::string(s, p);
}

std::string_view ReadLiteral(const char*& p, const char* limit) {
  SkipBlanks(p);
  const char* start = p;
  // `limit` is inclusive, and the zero terminator always ends the scan.
  auto within = [&](const char* q) { return *q != 0 && (limit == nullptr || q <= limit); };
  if (*p == '"') {
    const char* q = p + 1;
    while (within(q)) {
      // A backslash escapes the whole next character, so \" does not close the literal.
      if (*q == '\\') {
        ++q;
        if (!within(q)) break;
        q += sjis::CharLenZ(q);
        continue;
      }
      if (*q == '"') {
        p = q + 1;
        return {start, static_cast<size_t>(p - start)};
      }
      q += sjis::CharLenZ(q);
    }
    // Reached at the terminator or past `limit` without a closing quote.
    throw TScanError("対応するカッコ \" または 」 がありません。");
  }
  if (*p == '`') {
    const char* q = p + 1;
    while (within(q)) {
      if (*q == '`') {
        // A doubled backquote stands for one backquote and does not close the literal: `a``b` is
        // read as one literal.
        if (within(q + 1) && q[1] == '`') {
          q += 2;
          continue;
        }
        p = q + 1;
        return {start, static_cast<size_t>(p - start)};
      }
      q += sjis::CharLenZ(q);
    }
    throw TScanError("対応するカッコ ` または 』 がありません。");
  }
  return {};
}

std::string_view ReadParenthesised(const char*& p) {
  SkipBlanks(p);
  if (*p != '(') return {};
  const char* open = ++p;
  const char* q = open;
  int depth = 1;
  // Inside a literal, parentheses do not count, and the other kind of quote does not open or close
  // anything.
  bool inDouble = false, inBack = false;
  while (*q) {
    if (sjis::IsLead(*q) && q[1]) {
      q += 2;
      continue;
    }
    char c = *q;
    if (c == '"' && !inBack) {
      inDouble = !inDouble;
    } else if (c == '`' && !inDouble) {
      inBack = !inBack;
    } else if (inDouble && c == '\\') {
      ++q;
      if (!*q) break;
      q += sjis::CharLenZ(q);
      continue;
    } else if (!inDouble && !inBack) {
      if (c == '(') {
        ++depth;
      } else if (c == ')') {
        if (--depth == 0) {
          p = q + 1;
          return {open, static_cast<size_t>(q - open)};
        }
      }
    }
    ++q;
  }
  // Before the throw the cursor is left just after "(".
  p = open;
  throw TScanError("\")\"が対応していません。");
}

std::string QuoteValue(std::string_view v) {
  std::string out;
  out.reserve(v.size() + 2);
  out += '`';
  for (size_t i = 0; i < v.size(); ++i) {
    out += v[i];
    if (v[i] == '`') out += '`';
    if (sjis::IsLead(v[i]) && i + 1 < v.size()) out += v[++i];  // a trail byte 0x60 is no backquote
  }
  out += '`';
  return out;
}

std::string UnquoteValue(std::string_view v) {
  // Text that is not wrapped in backquotes is returned unchanged.
  if (v.size() < 2 || v.front() != '`' || v.back() != '`') return std::string(v);
  std::string out;
  out.reserve(v.size() - 2);
  for (size_t i = 1; i + 1 < v.size(); ++i) {
    out += v[i];
    // "``" gives one backquote. The i + 2 bound keeps the pair before the closing quote.
    if (v[i] == '`' && i + 2 < v.size() && v[i + 1] == '`') ++i;
    else if (sjis::IsLead(v[i]) && i + 2 < v.size()) out += v[++i];
  }
  return out;
}

bool EndsWithChar(std::string_view s, std::string_view suffix) {
  if (s.size() < suffix.size() || s.substr(s.size() - suffix.size()) != suffix) return false;
  // the suffix must start on a character boundary
  size_t start = s.size() - suffix.size();
  // Walks forward by whole characters. When the walk jumps past `start`, the suffix begins on a
  // trail byte and does not count as a match.
  size_t i = 0;
  while (i < start) i += sjis::CharLen(s, i);
  return i == start;
}

}  // namespace tama::frontend
