#include "engine/table_value.h"

#include <algorithm>

#include "support/lines.h"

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

void TTableForm::WriteText(std::string& out) const {
  // SaveToText, with the rows that were no rows as empty lines and the
  // cell written as given
  const int32_t rows = table.RowCount();
  size_t next = 0;  // in emptyLines (ascending)
  for (int32_t r = 0; r < rows; ++r) {
    if (next < emptyLines.size() && emptyLines[next] == r) {
      ++next;
      out += "\r\n";
      continue;
    }
    if (const TCsvCells* cells = table.Row(r)) {
      for (int32_t c = 0; c < width; ++c) {
        if (c > 0) out += ',';
        if (hasRawCell && r == rawRow && c == rawCol)
          TCsvDb::AppendCsvCell(out, rawCell);
        else if (static_cast<size_t>(c) < cells->size())
          TCsvDb::AppendCsvCell(out, (*cells)[static_cast<size_t>(c)]);
      }
    }
    out += "\r\n";
  }
}

namespace {

// Finds the width and the narrow rows of a table read from a text.
void Shape(TTableForm& f) {
  f.width = 0;
  f.fullRows = 0;
  f.narrow.clear();
  const int32_t rows = f.table.RowCount();
  for (int32_t r = 0; r < rows; ++r)
    if (const TCsvCells* cells = f.table.Row(r)) f.width = std::max(f.width, static_cast<int32_t>(cells->size()));
  for (int32_t r = 0; r < rows; ++r) {
    const TCsvCells* cells = f.table.Row(r);
    if (!cells) continue;
    if (static_cast<int32_t>(cells->size()) == f.width)
      ++f.fullRows;
    else
      f.narrow.push_back(r);
  }
  f.shaped = true;
}

// The row filled with empty cells up to the width.
void Pad(TCsvDb& t, int32_t row, int32_t width) {
  const TCsvCells* cells = t.Row(row);
  if (!cells) {
    t.SetCell(0, row, "");
    cells = t.Row(row);
  }
  if (static_cast<int32_t>(cells->size()) < width) t.SetCell(width - 1, row, "");
}

constexpr int32_t kMaxWidth = 1 << 20;  // wider tables are written back as texts

}  // namespace

bool WriteElement(THashNode& var, int32_t first, int32_t second, bool two, std::string_view value) {
  auto& cache = var.Cache();
  TTableForm* f = cache && cache->kind == TCsvCacheBase::kTable ? static_cast<TTableForm*>(cache.get()) : nullptr;
  if (f && cache.use_count() > 1) {
    // another word's value reads as the same form: this one gets its own
    auto own = std::make_shared<TTableForm>(*f);
    cache = own;
    f = own.get();
  }
  if (!f) {
    auto made = std::make_shared<TTableForm>();
    made->table.LoadFromText(var.Value());
    cache = made;
    f = made.get();
  }
  if (!f->shaped) Shape(*f);
  TCsvDb& t = f->table;
  const int32_t oldRows = t.RowCount();
  // the write as on the table read from the text
  int32_t touched = -1;
  int32_t oldSize = -1;  // the cells the touched row had (-1: none)
  bool cellWrite = false;
  std::string raw;
  if (!two) {
    if (first >= 0) {
      touched = first;
      TCsvDb probe;
      probe.SetRow(0, value);
      if (probe.Row(0)->size() > static_cast<size_t>(kMaxWidth)) return false;
    }
  } else if (first >= 0 && second >= 0) {
    if (first >= kMaxWidth) return false;
    touched = second;
    cellWrite = true;
  }
  if (touched >= 0) {
    if (touched - oldRows > (1 << 24)) return false;
    if (const TCsvCells* cells = t.Row(touched)) oldSize = static_cast<int32_t>(cells->size());
    if (cellWrite) {
      t.SetCell(first, second, value);
      raw.assign(t.GetCell(first, second));
    } else {
      t.SetRow(first, value);
    }
  }
  // the width of the table written back
  int32_t width = f->width;
  const int32_t newSize = touched >= 0 ? static_cast<int32_t>(t.Row(touched)->size()) : -1;
  if (touched >= 0) {
    if (oldSize == f->width && newSize < f->width) --f->fullRows;  // the touched row was as wide
    if (newSize > width) width = newSize;
  }
  if (touched >= 0 && newSize < f->width && f->fullRows == 0 && oldSize == f->width) {
    // the only row as wide as the table got narrower: the width is found anew
    width = newSize;
    for (int32_t r = 0; r < t.RowCount(); ++r)
      if (const TCsvCells* cells = t.Row(r); cells && r != touched)
        width = std::max(width, static_cast<int32_t>(cells->size()));
  }
  // the table the written text reads as: every row that was one as wide as
  // the table, every slot that was no row a row of one empty cell
  if (width > f->width || width < f->width) {
    for (int32_t r = 0; r < t.RowCount(); ++r)
      if (t.Row(r)) Pad(t, r, width);
  } else {
    for (int32_t r : f->narrow) Pad(t, r, width);
    if (touched >= 0) Pad(t, touched, width);
  }
  f->emptyLines.clear();
  for (int32_t r = oldRows; r < touched; ++r) {
    t.SetCell(0, r, "");
    f->emptyLines.push_back(r);
  }
  f->width = width;
  f->narrow.clear();
  if (width > 1) f->narrow = f->emptyLines;
  f->fullRows = t.RowCount() - static_cast<int32_t>(f->narrow.size());
  // the cell reads back without blanks and control bytes at its ends
  f->hasRawCell = false;
  if (cellWrite) {
    const std::string_view stripped = support::TrimControl(raw);
    if (stripped.size() != raw.size()) {
      t.SetCell(first, second, stripped);
      f->hasRawCell = true;
      f->rawCol = first;
      f->rawRow = second;
      f->rawCell = std::move(raw);
    }
  }
  var.SetChangedByForm();
  return true;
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
