// The description of every command word and system word, written beside the
// registration tables: one text file per command family (src/commands/FAMILY.desc)
// and one for the system words (src/engine/system_words.desc). The build
// compiles the files into the run-time; they are parsed on first use. The
// reference in docs/reference is generated from the same entries (and the
// tables' names and patterns) by tamakazu-docgen, and an editor's hover and
// completion show them too.
//
// The file format (UTF-8 in the source tree, Shift-JIS once compiled in):
//
//   # a comment line (only at the very start of a line)
//   表題: the family's title             file header, before the first entry
//   前書き: a paragraph that opens the family's page (continued like a field)
//
//   == NAME                              an entry: NAME is one name of the
//                                        command (any alias) or the system word
//   要約: one line                        required: shown in completion lists
//   説明: what it does and returns        required
//   戻り値: what それ holds afterwards     optional
//   エラー: the errors it raises           optional
//   例: a short program                   optional; with 出力 a doc test
//   入力: the lines read from standard input by the example's dialogs
//   出力: what the example prints headless (standard output)
//   エラー出力: what it prints on standard error (an example that shows an
//            error); without it the example must end well and print nothing there
//   実行しない: why the example is not run (it needs a network, a device…)
//
// A field's text may go on over the following lines that begin with a tab (the
// tab is dropped; a line holding only a tab is an empty line of the text). A
// field written with nothing after the colon starts on the next line.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tama {

enum class TWordDocKind : unsigned char { kCommand, kSystemWord };

struct TWordDoc {
  TWordDocKind kind = TWordDocKind::kCommand;
  std::string family;  // ASCII family name of the table; "system_words" for system words
  std::string name;    // the name the entry was written under (Shift-JIS)
  // Commands: every name of the command (aliases share one id) with its
  // argument pattern, in table order; the first is the name the messages use.
  // System words: the word alone, with an empty pattern.
  std::vector<std::pair<std::string, std::string>> names;
  // System words: read-only, and the initial value ("" for one worked out at
  // start-up; `computed` then says so).
  bool readOnly = false;
  bool computed = false;
  std::string initial;
  // The texts of the entry (Shift-JIS, lines joined with "\n").
  std::string summary, body, result, errors, example, input, output, errorOutput, noRun;
};

struct TWordDocFamily {
  std::string family;  // ASCII family name ("system_words" for the system words)
  std::string title;   // 表題
  std::string intro;   // 前書き
  std::vector<const TWordDoc*> entries;  // in table order
};

// Every entry, commands first (family by family in registration order, each
// in table order of the first name of its id), then the system words in
// registration order. Parsed once from the compiled-in files.
std::span<const TWordDoc> AllWordDocs();

// The families in registration order, the system words last.
std::span<const TWordDocFamily> AllWordDocFamilies();

// The entry for a name: a command name as the table writes it (any alias), a
// command name as the word table files it (okurigana folded: 言 for 言う),
// or a system word. nullptr when there is none.
const TWordDoc* FindWordDoc(std::string_view name);

// What is wrong with the compiled-in descriptions: a command or system word
// without an entry (or without 要約 or 説明), an entry for no known word, two
// entries for one command, an unknown field, text outside any field. Empty
// when all is well; one Shift-JIS line per fault.
std::span<const std::string> WordDocFaults();

// The faults of a set of description files other than the compiled-in ones,
// checked against the same tables (for testing the checks themselves).
struct TWordDocSource {
  const char* family;  // the file's name without its extension
  const char* text;    // its content, Shift-JIS
};
std::vector<std::string> WordDocFaultsOf(std::span<const TWordDocSource> sources);

// How a sentence calls the command under this name with this pattern:
// "?の,?を" -> "Aの、Bを、NAME"; a pattern of bare slots "?,?" -> "NAME(A,B)";
// no pattern -> "NAME".
std::string WordDocUsage(std::string_view name, std::string_view pattern);

// The entry as the reference shows it (Markdown, Shift-JIS, "\n" line ends):
// a level-3 heading with the name, the usages, the summary, the description,
// its result and errors, and the example with its output.
std::string WordDocMarkdown(const TWordDoc& doc);

}  // namespace tama
