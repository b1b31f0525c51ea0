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

// The whole table the value reads as.
struct TTableForm final : TCsvCacheBase {
  TTableForm() : TCsvCacheBase(kTable) {}
  TCsvDb table;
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

// A column form for the texts when each is a cell that a table reads back
// as itself on a line of its own (no comma, quote, line break or zero byte,
// no blank or control byte at either end) and the first and the last are not
// empty; otherwise nothing.
std::shared_ptr<TColumnForm> ColumnFormOf(const std::vector<std::string_view>& cells);

}  // namespace tama
