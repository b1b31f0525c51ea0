/*
 * Holds INI text as a vector of lines and edits it in place. The constructor splits the bytes into
 * lines. Read and Write then walk those lines, sorting each one with Classify into a section
 * header, a key line or anything else, so comments and unknown lines pass through untouched. Names
 * are searched with FindChar and compared with SameName, both working by Shift-JIS character. The
 * file functions load the whole file with ReadWhole, which tells a missing file from a failed
 * read, and build a TIniText from it; writes apply every entry and hand Text() to TReplaceFile.
 */
#include "support/ini.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "sjis/lcmap.h"
#include "sjis/sjis.h"
#include "support/writes.h"

namespace tama::support {

namespace {

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The first position of an ASCII byte, found by character (a trail byte is never taken for it).
size_t FindChar(std::string_view s, char c) {
  for (size_t i = 0; i < s.size(); i += sjis::CharLen(s, i))
    if (s[i] == c) return i;
  return std::string_view::npos;
}

bool SameName(std::string_view a, std::string_view b) { return sjis::ToUpper(a) == sjis::ToUpper(b); }

// What a line is: a section header (its name), a key line (its key and
// value), or anything else.
enum class TLineKind { kOther, kSection, kKey };
struct TLine {
  TLineKind kind = TLineKind::kOther;
  std::string_view name;   // section or key
  std::string_view value;  // key lines: the value, trimmed, quotes kept
};

// Only the text between "[" and the first "]" names a section, and anything after the "]" is
// ignored; a "[" with no "]" makes an ordinary line. A key line needs only an "=": "=v" gives an
// empty key, and "a=b=c" splits at the first "=", giving key a and value "b=c".
TLine Classify(std::string_view line) {
  TLine out;
  std::string_view l = TrimBlanks(line);
  if (l.empty() || l[0] == ';') return out;
  if (l[0] == '[') {
    size_t close = FindChar(l, ']');
    if (close == std::string_view::npos) return out;
    out.kind = TLineKind::kSection;
    out.name = TrimBlanks(l.substr(1, close - 1));
    return out;
  }
  size_t eq = FindChar(l, '=');
  if (eq == std::string_view::npos) return out;
  out.kind = TLineKind::kKey;
  out.name = TrimBlanks(l.substr(0, eq));
  out.value = TrimBlanks(l.substr(eq + 1));
  return out;
}

// Only a matching pair is dropped: a value of 'x' gives x, but "x' or a single quote character is
// returned unchanged.
std::string_view Unquoted(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
  return v;
}

bool HasLineBreak(std::string_view s) {
  return s.find('\r') != std::string_view::npos || s.find('\n') != std::string_view::npos;
}

// Returns true with missing set when the file cannot be opened because it does not exist, so
// callers read an absent file as empty text. Returns false for any other open failure or for a
// read error. out is assigned only once the stream has opened.
bool ReadWhole(const std::string& file, std::string& out, bool& missing) {
  missing = false;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    struct stat st;
    missing = stat(file.c_str(), &st) != 0 && errno == ENOENT;
    return missing;
  }
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

// A final line without a terminator is kept, a trailing terminator adds no empty line, and empty
// input gives no lines: "a\r\n\nb" gives "a", "" and "b".
TIniText::TIniText(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    size_t j = i;
    while (j < bytes.size() && bytes[j] != '\r' && bytes[j] != '\n') ++j;
    lines_.emplace_back(bytes.substr(i, j - i));
    if (j < bytes.size() && bytes[j] == '\r' && j + 1 < bytes.size() && bytes[j + 1] == '\n') ++j;
    i = j + 1;
  }
}

// Key lines before the first header, or inside other sections, never match. Once the first section
// of that name has been entered, the next header ends the search, so a key found only in a later
// section of the same name is not returned.
bool TIniText::Read(std::string_view section, std::string_view key, std::string& value) const {
  const std::string_view wantSection = TrimBlanks(section), wantKey = TrimBlanks(key);
  bool inSection = false, seen = false;
  for (const auto& line : lines_) {
    TLine l = Classify(line);
    if (l.kind == TLineKind::kSection) {
      if (seen) return false;  // only the first matching section counts
      inSection = SameName(l.name, wantSection);
      seen = inSection;
    } else if (l.kind == TLineKind::kKey && inSection && SameName(l.name, wantKey)) {
      value = Unquoted(l.value);
      return true;
    }
  }
  return false;
}

bool TIniText::Storable(std::string_view section, std::string_view key, std::string_view value) {
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
  if (FindChar(section, ']') != std::string_view::npos) return false;
  // The key is checked after trimming, because Write stores it trimmed: a key of "  ;x" would come
  // back as a comment line.
  std::string_view k = TrimBlanks(key);
  if (k.empty() || FindChar(k, '=') != std::string_view::npos || k[0] == '[' || k[0] == ';') return false;
  return true;
}

// The new line uses the trimmed key and the value exactly as given. Example: take the lines "[a]",
// "x=1", ";c", "[b]" and write y=2 into section a. header becomes 0, lastKey ends at 1, the scan
// stops at "[b]", and "y=2" is inserted at index 2, before the comment.
bool TIniText::Write(std::string_view section, std::string_view key, std::string_view value) {
  if (!Storable(section, key, value)) return false;
  const std::string_view wantSection = TrimBlanks(section), wantKey = TrimBlanks(key);
  std::string entry(wantKey);
  entry += '=';
  entry += value;
  // the first matching section: where it begins and its last key line
  size_t header = lines_.size(), lastKey = 0;
  for (size_t i = 0; i < lines_.size(); ++i) {
    TLine l = Classify(lines_[i]);
    if (l.kind == TLineKind::kSection) {
      if (header != lines_.size()) break;
      if (SameName(l.name, wantSection)) {
        header = i;
        lastKey = i;
      }
    } else if (l.kind == TLineKind::kKey && header != lines_.size()) {
      if (SameName(l.name, wantKey)) {
        lines_[i] = std::move(entry);
        return true;
      }
      lastKey = i;
    }
  }
  if (header != lines_.size()) {
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(lastKey + 1), std::move(entry));
    return true;
  }
  if (!lines_.empty()) lines_.emplace_back();
  lines_.push_back("[" + std::string(wantSection) + "]");
  lines_.push_back(std::move(entry));
  return true;
}

std::string TIniText::Text() const {
  std::string out;
  for (const auto& l : lines_) {
    out += l;
    out += "\r\n";
  }
  return out;
}

TIniLoad LoadIniFile(const std::string& nativeFile, TIniText& out) {
  std::string bytes;
  bool missing = false;
  if (!ReadWhole(nativeFile, bytes, missing)) return TIniLoad::kFailed;
  if (missing) return TIniLoad::kMissing;
  out = TIniText(bytes);
  return TIniLoad::kRead;
}

bool ReadIniFile(const std::string& nativeFile, std::string_view section, std::string_view key, std::string& value) {
  std::string bytes;
  bool missing = false;
  if (!ReadWhole(nativeFile, bytes, missing) || missing) return false;
  return TIniText(bytes).Read(section, key, value);
}

// Every entry is checked before the file is read, so a single unstorable entry leaves the file
// unwritten. A missing file reads as empty text, so the new section header becomes its first line.
// Entries are applied in order: of two entries with the same key, the later value remains.
TIniWrite WriteIniFile(const std::string& place, std::string_view section,
                       const std::vector<std::pair<std::string, std::string>>& entries) {
  for (const auto& [key, value] : entries)
    if (!TIniText::Storable(section, key, value)) return TIniWrite::kUnstorable;
  // the place: a link is followed by the caller's WritePlace, and stays
  const std::string& target = place;
  std::string bytes;
  bool missing = false;
  if (!ReadWhole(target, bytes, missing)) return TIniWrite::kFailed;
  TIniText ini(bytes);
  // Write's result is not needed here, because every entry already passed Storable.
  for (const auto& [key, value] : entries) ini.Write(section, key, value);
  TReplaceFile out;
  if (!out.Open(target) || !out.Write(ini.Text()) || !out.Commit()) return TIniWrite::kFailed;
  return TIniWrite::kDone;
}

}  // namespace tama::support
