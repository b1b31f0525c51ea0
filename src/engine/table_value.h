// Values read as tables: the parsed form a variable keeps beside its text
// (made when an element is first read, dropped when the value changes), and
// the element readers.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/csvdb.h"
#include "words/hash.h"

namespace tama {

// The whole table the value reads as. An element written into the value
// changes the table in place, as reading back the text written from the
// changed table gives it; the text itself is written when it is read.
struct TTableForm final : TCsvCacheBase {
  TTableForm() : TCsvCacheBase(kTable) {}
  TCsvDb table;
  // What the writes need, found on the first one: the width, and the rows
  // narrower than it.
  bool shaped = false;
  int32_t width = 0;
  int32_t fullRows = 0;         // rows as wide as the table
  std::vector<int32_t> narrow;  // the others
  // The text of the last write where it is not the table's own: the rows
  // that were no rows (written as empty lines) and the cell written with
  // blanks or control bytes at an end (written as given).
  std::vector<int32_t> emptyLines;
  bool hasRawCell = false;
  int32_t rawCol = 0, rawRow = 0;
  std::string rawCell;
  void WriteText(std::string& out) const override;
};

// A value that reads as a table of one cell per row (the arguments of a call
// given by 引数取得, when each is a plain cell): its cells.
struct TColumnForm final : TCsvCacheBase {
  TColumnForm() : TCsvCacheBase(kColumn) {}
  std::vector<std::string> cells;
};

// The element of the variable's value read as a table: row `first` (one
// index), or the cell in column `first` of row `second` (two). The empty
// text outside the table. The result may point into the variable's parsed
// form or into `room`, and stands until the variable changes.
const std::string& ElementOf(THashNode& var, int32_t first, int32_t second, bool two, std::string& room);

// Writes an element into the variable's value read as a table, as writing
// the table back as a text does (one index: row `first` replaced by the
// first row of the value; two: the cell in column `first` of row `second`; a
// negative index changes nothing, but the text is still the table's own
// then). The table changes in place and the text is written when read.
// False, having changed nothing, when the table would grow past what it is
// changed in place for: then the text is read, changed and written back.
bool WriteElement(THashNode& var, int32_t first, int32_t second, bool two, std::string_view value);

// A column form for the texts when each is a cell that a table reads back
// as itself on a line of its own (no comma, quote, line break or zero byte,
// no blank or control byte at either end) and the first and the last are not
// empty; otherwise nothing.
std::shared_ptr<TColumnForm> ColumnFormOf(const std::vector<std::string_view>& cells);

}  // namespace tama
