// The static check: reads a program and the files it includes with the front
// end, the way the executor would cut its sentences, without running it, and
// warns where a sentence does something other than what it seems to say. It
// also keeps what the language server shows: labels, objects and variables,
// and where labels are used.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "lang/source.h"

namespace tama::lang {

enum class TWarningKind : uint8_t {
  kUnbalanced,      // an unclosed literal, comment brace or parenthesis
  kSyntax,          // a byte that starts no token, a construct that cannot be read
  kIgnoredRest,     // an assignment's value followed by more than an operator chain
  kSurplus,         // a sentence with more items than its command can bind
  kBinding,         // an item the command has no slot for, or too few items
  kLabelAsValue,    // a label used as a value in an assignment
  kNoBlankAfterNo,  // an item access written without a blank after の
  kNestedQuote,     // 「 inside 「」, which closes the literal
  kUndefinedLabel,  // a jump, call or event to a label that is not defined
  kLabelTwice,      // a label defined twice, or named like a word that exists
  kUnknownWord,     // a sentence's last word that is no command or label
  kSystemWord,      // a system word (or a command) assigned
  kUnencodable,     // a character without a Shift-JIS form
};

struct TWarning {
  size_t file;  // index into TAnalysis::files
  TPlace place;
  TWarningKind kind;
  std::string message;  // Shift-JIS
};

enum class TSymbolKind : uint8_t { kLabel, kObject, kVariable, kDictionary, kCommand };

// A name the program defines: where (the canonical offset of its first
// character) and, for objects, the kind index (-1 unknown).
struct TSymbol {
  std::string name;
  TSymbolKind kind;
  size_t file;
  uint32_t at;
  uint32_t end;
  int objectKind = -1;
};

// A use of a name that a definition answers (labels): the canonical range.
struct TReference {
  std::string name;
  size_t file;
  uint32_t at, end;
};

// Reads an included file: its native path; false when it cannot be read.
// The text is Shift-JIS (a UTF-8 file converted).
using TIncludeReader = std::function<bool(const std::string& nativePath, std::string& text)>;

// Reads files from the file system (Shift-JIS or UTF-8).
bool ReadIncludeFromDisk(const std::string& nativePath, std::string& text);

struct TAnalysis {
  std::vector<TSourceFile> files;  // the program first, then the included files
  std::vector<TWarning> warnings;  // by file and place; silenced lines left out
  std::vector<TSymbol> symbols;
  std::vector<TReference> references;
};

// Reads the program `path` (UTF-8, as given) whose text is `text` (Shift-JIS)
// and every file it includes by a literal name.
TAnalysis Analyze(const std::string& path, std::string_view text, const TIncludeReader& reader = ReadIncludeFromDisk);

// A program held as UTF-8 (an editor's buffer, a UTF-8 file): converted to
// Shift-JIS character by character, each character without a Shift-JIS form
// replaced by "〓" and warned about. Lines and columns stay those of the
// UTF-8 text (a column is one character, one code point).
TAnalysis AnalyzeUtf8(const std::string& path, std::string_view utf8, const TIncludeReader& reader = ReadIncludeFromDisk);

// "FILE:LINE:COL: 警告: message" in UTF-8.
std::string FormatWarning(const TAnalysis& a, const TWarning& w);

}  // namespace tama::lang
