#include "engine/table_value.h"

namespace tama {

namespace {

const std::string kNoText;

// The table the value reads as, parsed the first time.
const TCsvDb& TableOf(THashNode& var) {
  auto& cache = var.Cache();
  if (cache && cache->kind == TCsvCacheBase::kTable) return static_cast<TTableForm&>(*cache).table;
  auto c = std::make_shared<TTableForm>();
  c->table.LoadFromText(var.Value());
  cache = c;
  return c->table;
}

}  // namespace

const std::string& ElementOf(THashNode& var, int32_t first, int32_t second, bool two, std::string& room) {
  if (const auto& cache = var.Cache(); cache && cache->kind == TCsvCacheBase::kColumn) {
    // one cell per row: a row is its cell
    const auto& cells = static_cast<const TColumnForm&>(*cache).cells;
    const int32_t row = two ? second : first;
    if ((two && first != 0) || row < 0 || static_cast<size_t>(row) >= cells.size()) return kNoText;
    return cells[static_cast<size_t>(row)];
  }
  const TCsvDb& table = TableOf(var);
  if (!two) {
    const auto* row = table.Row(first);
    if (!row) return kNoText;
    if (row->size() == 1) return (*row)[0];
    room = table.RowText(first);
    return room;
  }
  if (first < 0 || second < 0) return kNoText;
  return table.GetCell(first, second);
}

std::shared_ptr<TColumnForm> ColumnFormOf(const std::vector<std::string_view>& cells) {
  if (cells.empty() || cells.front().empty() || cells.back().empty()) return nullptr;
  for (std::string_view c : cells) {
    if (!c.empty() && (static_cast<unsigned char>(c.front()) <= 0x20 || static_cast<unsigned char>(c.back()) <= 0x20))
      return nullptr;
    for (char b : c)
      if (b == ',' || b == '"' || b == '\r' || b == '\n' || b == 0) return nullptr;
  }
  auto form = std::make_shared<TColumnForm>();
  form->cells.assign(cells.begin(), cells.end());
  return form;
}

}  // namespace tama
