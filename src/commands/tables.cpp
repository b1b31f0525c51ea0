// Commands on arrays (one element per line) and two-dimensional tables (CSV
// text). Every command reads its value afresh, as a line list or as a table,
// and leaves the new text in それ; the argument variable is never changed.
#include "commands/tables.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <numeric>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "commands/tables_lines.h"
#include "engine/tama.h"
#include "frontend/normalize.h"
#include "sjis/sjis.h"
#include "support/csvdb.h"
#include "support/number.h"
#include "support/random.h"
#include "support/wildcard.h"

namespace tama {

// ---------------------------------------------------------------------------
// Line lists and texts (no interpreter state)

namespace tables {

// Each line gets "\r\n" after it, the last one included, so {"a", "bc"} gives "a\r\nbc\r\n" (7
// bytes, the reserved total) and an empty span gives "".
std::string JoinLines(std::span<const std::string_view> lines) {
  size_t total = 0;
  for (std::string_view l : lines) total += l.size() + 2;
  std::string out;
  out.reserve(total);
  for (std::string_view l : lines) {
    out.append(l);
    out += "\r\n";
  }
  return out;
}

// Replaces the matches that FindAtBoundary finds, left to right and without overlap, because the
// search resumes just past each match; when there is no match the source comes back as it was.
std::string ReplaceAll(std::string_view source, std::string_view search, std::string_view replacement) {
  size_t at = FindAtBoundary(source, search, 0);
  if (at == std::string_view::npos) return std::string(source);
  std::string out;
  // When the replacement is longer, the reserve leaves room for four such growths; more matches
  // just let the string grow.
  out.reserve(source.size() + (replacement.size() > search.size() ? replacement.size() - search.size() : 0) * 4);
  size_t from = 0;
  while (at != std::string_view::npos) {
    out.append(source.substr(from, at - from));
    out.append(replacement);
    from = at + search.size();
    at = FindAtBoundary(source, search, from);
  }
  out.append(source.substr(from));
  return out;
}

// Builds a key that sorts both ASCII A-Z and full-width Ａ-Ｚ as lower case; for example, "Ａb" gives
// the bytes 0x82 0x81 'b' and "B" gives 'b'. Every other byte is copied unchanged.
void AppendCollationKey(std::string& out, std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (sjis::CharLen(s, i) == 2) {
      const unsigned char d = static_cast<unsigned char>(s[i + 1]);
      out += static_cast<char>(c);
      // full-width Ａ-Ｚ (0x8260-0x8279) as ａ-ｚ (0x8281-0x829A)
      out += static_cast<char>(c == 0x82 && d >= 0x60 && d <= 0x79 ? d + 0x21 : d);
      i += 2;
    } else {
      out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      ++i;
    }
  }
}

// Lines that differ only in case keep their input order because the sort is stable; for example,
// "b", "A", "a" gives the keys "b", "a", "a", so the result is "A", "a", "b". The keys compare as
// std::string, byte by byte as unsigned values.
std::string SortLinesIgnoringCase(std::string_view text) {
  const std::vector<std::string_view> lines = SplitLines(text);
  std::vector<std::string> keys(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    keys[i].reserve(lines[i].size());
    AppendCollationKey(keys[i], lines[i]);
  }
  // The sort moves indices rather than lines, so each index still points at the key that was
  // computed for its line.
  std::vector<uint32_t> order(lines.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
  std::vector<std::string_view> sorted;
  sorted.reserve(lines.size());
  for (uint32_t i : order) sorted.push_back(lines[i]);
  return JoinLines(sorted);
}

// Each line is read once by TextToNumber. Unlike the statistics, nothing here catches a TNumError,
// so one unreadable line ends the command.
std::string SortLinesByNumber(std::string_view text) {
  const std::vector<std::string_view> lines = SplitLines(text);
  std::vector<long double> keys(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) keys[i] = TextToNumber(lines[i]);
  std::vector<uint32_t> order(lines.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
  std::vector<std::string_view> sorted;
  sorted.reserve(lines.size());
  for (uint32_t i : order) sorted.push_back(lines[i]);
  return JoinLines(sorted);
}

}  // namespace tables

namespace {

using tables::JoinLines;
using tables::SplitLines;

// This is declared here because ArgumentError needs it, but it is defined after kDefs, which it
// searches.
const char* CommandName(int id);

// Only the exact value "1" of 表フィールド名 marks the first row as a header; any other value means there
// is no header row.
bool HeaderFlag(TTamaBase& t) { return t.QuickWord("表フィールド名").Value() == "1"; }

// Stores the result without touching any tag.
void SetValueOnly(TTamaBase& t, std::string value) { t.Sore().SetValue(std::move(value)); }

// The -1 that PopIntegerRead can give is what Statistic and TableSort reject as an argument error,
// and what PickUp takes to mean a search of whole lines.
int32_t PopNumberRead(TTamaBase& t) { return NumberRead(t.PopArgNumber()); }
int32_t PopIntegerRead(TTamaBase& t) { return ReadInteger(t.PopArgValue(), -1); }

// The argument error of the statistics and the table sorts (no error line).
[[noreturn]] void ArgumentError(int id) {
  // An id that is not in kDefs gives an empty command name in the message.
  throw std::runtime_error(std::string("\"") + CommandName(id) + "\"命令の引数に誤りがあります。");
}

// ---- A. Arrays

// ソート, 数値ソート
void Sort(TTamaBase& t, int id) {
  std::string text = t.PopArgValue();
  // kCmdSort sorts ignoring case; every other id, which is 数値ソート in kDefs, sorts by number.
  t.SetResult(id == kCmdSort ? tables::SortLinesIgnoringCase(text) : tables::SortLinesByNumber(text), kTagString);
}

// 逆にする: the rows in reverse order (the header row is not kept first).
void Reverse(TTamaBase& t, int) {
  TCsvDb db(t.PopArgValue());
  db.Reverse();
  t.SetResult(db.SaveToText(), kTagString);
}

// 配列シャッフル: n + 1 exchanges of two randomly drawn lines.
void Shuffle(TTamaBase& t, int) {
  // A uint64_t counter lets k reach n even when n is the largest uint32_t. With 3 lines there are
  // 4 swaps, and a draw with i == j leaves that round without effect. Empty text gives "" and
  // nothing is drawn.
  std::string text = t.PopArgValue();
  std::vector<std::string_view> lines = SplitLines(text);
  const uint32_t n = static_cast<uint32_t>(lines.size());
  if (n > 0) {
    for (uint64_t k = 0; k <= n; ++k) {
      const uint32_t i = t.random.Draw(n);
      const uint32_t j = t.random.Draw(n);
      std::swap(lines[i], lines[j]);
    }
  }
  SetValueOnly(t, JoinLines(lines));
}

// 要素数, 表行数: the rows, less the header row.
void RowCount(TTamaBase& t, int) {
  TCsvDb db(t.PopArgValue());
  // With the flag "1", a text of 3 rows gives 2.
  const int rows = db.RowCount() - (HeaderFlag(t) ? 1 : 0);
  t.SetResultTagged(FormatInteger(rows), kTagNumber);
}

// 表列数
void ColCount(TTamaBase& t, int) {
  TCsvDb db(t.PopArgValue());
  t.SetResultTagged(FormatInteger(db.ColCount()), kTagNumber);
}

// 行挿入: the value becomes line n; short lists are filled with empty lines.
void InsertLine(TTamaBase& t, int) {
  // The arguments are popped in the reverse order of the pattern "?の,?行目へ,?を". All three are taken
  // before n is checked, so a negative n still uses them up and leaves それ unchanged.
  std::string value = t.PopArgValue();
  const int32_t n = PopNumberRead(t);
  std::string text = t.PopArgValue();
  if (n < 0) return;
  std::vector<std::string_view> lines = SplitLines(text);
  const size_t at = static_cast<size_t>(n);
  if (at < lines.size()) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), value);
  } else {
    // More than 2^24 padding lines raise std::bad_alloc instead of growing the list.
    if (at - lines.size() > (size_t{1} << 24)) throw std::bad_alloc();
    lines.resize(at + 1);
    lines[at] = value;
  }
  SetValueOnly(t, JoinLines(lines));
}

// 行削除
void DeleteLine(TTamaBase& t, int) {
  const int32_t n = PopNumberRead(t);
  std::string text = t.PopArgValue();
  std::vector<std::string_view> lines = SplitLines(text);
  // A negative index or one past the last line leaves それ unchanged; for example, n = 3 on a list
  // of 3 lines does nothing.
  if (n < 0 || static_cast<size_t>(n) >= lines.size()) return;
  lines.erase(lines.begin() + n);
  SetValueOnly(t, JoinLines(lines));
}

// ハッシュキー列挙, 辞書項目列挙: the keys of a dictionary, or the names
// before "=" of the lines of any other word.
void ListKeys(TTamaBase& t, int) {
  // The argument is taken as the word's name, not its value, and a name that is not found raises
  // an error.
  const std::string name = t.PopArgText();
  THashNode* word = t.words.Find(name, false);
  if (!word) t.Raise("オブジェクト\"" + name + "\"は、作成されていません。");
  std::string out;
  if (word->Kind == wkHash) {
    // A dictionary without a Dict gives an empty result.
    if (word->Dict)
      word->Dict->ForEach([&](const THashNode& item) {
        out += item.Name;
        out += "\r\n";
      });
  } else {
    // Each line gives exactly one output line, left empty when the line has no "=", so the result
    // has the same line count; for example, "a=1\r\nb" gives "a\r\n\r\n".
    for (std::string_view line : SplitLines(word->Value())) {
      const size_t eq = line.find('=');
      if (eq != std::string_view::npos) out.append(line.substr(0, eq));
      out += "\r\n";
    }
  }
  t.SetResultTagged(std::move(out), kTagString);
}

// ---- B. Statistics over a column of data rows

void Statistic(TTamaBase& t, int id) {
  const int32_t col = PopIntegerRead(t);
  TCsvDb db(t.PopArgValue());
  // The column is checked only after both arguments are popped, so the stack is used up even when
  // the error is raised.
  if (col == -1) ArgumentError(id);
  // f is the index of the first data row: 1 when there is a header row, else 0.
  const int f = HeaderFlag(t) ? 1 : 0;
  const int rows = db.RowCount();
  auto number = [&](int r) {
    try {
      return TextToNumber(db.GetCell(col, r));
    } catch (const TNumError&) {
      return 0.0L;  // a lone point or an overflow reads as no number
    }
  };
  long double result = 0;
  switch (id) {
    case kCmdHyouSaidaichi:
      // The maximum starts from the first data row, or 0 when there is none. Empty cells take part
      // in it, while the minimum below skips them.
      result = f < rows ? number(f) : 0;
      for (int r = f; r < rows; ++r) result = std::max(result, number(r));
      break;
    case kCmdHyouSaishouchi:
      result = f < rows ? number(f) : 0;
      for (int r = f; r < rows; ++r)
        if (!db.GetCell(col, r).empty()) result = std::min(result, number(r));
      break;
    case kCmdHyouGoukei:
    case kCmdHyouHeikinchi:
      // The sum is checked once, after the loop. The average divides by the data rows only: 4 rows
      // with a header and the values 2, 4 and 6 give 12 / 3 = 4. With no rows at all the result
      // stays 0.
      for (int r = f; r < rows; ++r) result += number(r);
      result = CheckResult(result);
      if (id == kCmdHyouHeikinchi && rows > 0) result = CheckedDivide(result, rows - f);
      break;
  }
  t.SetResultTagged(FormatNumber(result), kTagNumber);
}

// ---- C. Sorting and reshaping

void TableSort(TTamaBase& t, int id) {
  const int32_t col = PopIntegerRead(t);
  TCsvDb db(t.PopArgValue());
  if (col == -1) ArgumentError(id);
  // The header flag is given to the table before it sorts.
  db.SetHeader(HeaderFlag(t));
  switch (id) {
    case kCmdHyouSort:
      db.SortText(col);
      t.SetResultTagged(db.SaveToText(), kTagString);
      return;
    case kCmdHyouSuuchiSort:
      db.SortNumber(col);
      break;
    // Every id other than the two named ones, in kDefs only 表日付ソート, sorts by date.
    default:
      db.SortDate(col);
      break;
  }
  t.SetResult(db.SaveToText(), kTagString);
}

// 表行列交換
void Transpose(TTamaBase& t, int) {
  TCsvDb db(t.PopArgValue());
  db.Transpose();
  t.SetResultTagged(db.SaveToText(), kTagString);
}

// 表列挿入, 表列削除, 表列コピー, 表重複項目削除: a negative column does nothing.
void ColumnEdit(TTamaBase& t, int id) {
  const int32_t col = PopNumberRead(t);
  std::string text = t.PopArgValue();
  // Both arguments are popped before this check, so a negative column uses them up and leaves それ
  // as it was.
  if (col < 0) return;
  TCsvDb db(text);
  switch (id) {
    case kCmdHyouRetsuSounyuu:
      db.InsertColumn(col);
      break;
    case kCmdHyouRetsuSakujo:
      db.DeleteColumn(col);
      break;
    case kCmdHyouChoufukuKoumokuSakujo:
      db.RemoveDuplicates(col);
      break;
    case kCmdHyouRetsuCopy: {
      std::string out;
      // 表列コピー gives one line per row, holding that row's cell of the column.
      for (int r = 0; r < db.RowCount(); ++r) {
        out += db.GetCell(col, r);
        out += "\r\n";
      }
      SetValueOnly(t, std::move(out));
      return;
    }
  }
  SetValueOnly(t, db.SaveToText());
}

// 表列貼付け: the lines of the third argument become the new column.
void PasteColumn(TTamaBase& t, int) {
  // The lines to paste come first off the stack, since they are the last argument of "?の,?列目に,?を".
  std::string source = t.PopArgValue();
  const int32_t col = PopNumberRead(t);
  std::string text = t.PopArgValue();
  if (col < 0) return;
  TCsvDb db(text);
  const std::vector<std::string_view> lines = SplitLines(source);
  db.InsertColumn(col, std::span<const std::string_view>(lines));
  SetValueOnly(t, db.SaveToText());
}

// 表列移動
void MoveColumn(TTamaBase& t, int) {
  // The target column is popped before the source, the reverse of the pattern; both go to
  // TCsvDb::MoveColumn just as they were read.
  const int32_t to = PopNumberRead(t);
  const int32_t from = PopNumberRead(t);
  TCsvDb db(t.PopArgValue());
  db.MoveColumn(from, to);
  t.SetResultTagged(db.SaveToText(), kTagString);
}

// 表列指定置換: every cell of the column, absent rows included.
void ReplaceInColumn(TTamaBase& t, int) {
  std::string replacement = t.PopArgValue();
  std::string search = t.PopArgValue();
  const int32_t col = PopNumberRead(t);
  TCsvDb db(t.PopArgValue());
  // A negative column still stores the table, saved again but with no cell changed.
  if (col >= 0) {
    for (int r = 0; r < db.RowCount(); ++r)
      db.SetCell(col, r, tables::ReplaceAll(db.GetCell(col, r), search, replacement));
  }
  t.SetResultTagged(db.SaveToText(), kTagString);
}

// 表キー合成: a failure of the join leaves それ empty.
void JoinByKey(TTamaBase& t, int) {
  const int32_t otherKey = PopNumberRead(t);
  std::string otherText = t.PopArgValue();
  const int32_t key = PopNumberRead(t);
  std::string text = t.PopArgValue();
  const bool header = HeaderFlag(t);
  std::string out;
  // A failure while parsing either text or while joining the tables is caught here. The result is
  // then an empty string with the string tag, not an error.
  try {
    TCsvDb db(text), other(otherText);
    db.SetHeader(header);
    other.SetHeader(header);
    db.JoinByKey(key, other, otherKey);
    out = db.SaveToText();
  } catch (const std::exception&) {
    out.clear();
  }
  t.SetResultTagged(std::move(out), kTagString);
}

// ---- D. Searching and selection

// 表ピックアップ
void PickUp(TTamaBase& t, int) {
  std::string key = t.PopArgValue();
  const int32_t col = PopIntegerRead(t);
  std::string text = t.PopArgValue();
  const bool header = HeaderFlag(t);
  // With column -1, whole lines are searched and the header line is skipped. The search uses a
  // wildcard pattern that must match the entire line when the key has "*", "?" or a "[" that
  // HasCharAtBoundary finds; otherwise the line only has to contain the key. An empty key gives an
  // empty result.
  if (col == -1) {
    std::string out;
    if (!key.empty()) {
      const bool wild = key.find_first_of("*?") != std::string::npos || tables::HasCharAtBoundary(key, '[');
      std::unique_ptr<TWildPattern> pat;
      if (wild) pat = std::make_unique<TWildPattern>(key);
      const std::vector<std::string_view> lines = SplitLines(text);
      for (size_t i = header ? 1 : 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (wild ? pat->MatchWhole(line) : tables::FindAtBoundary(line, key, 0) != std::string_view::npos) {
          out.append(line);
          out += "\r\n";
        }
      }
    }
    t.SetResultTagged(std::move(out), kTagString);
    return;
  }
  // For a column search, an empty key leaves それ untouched; any column other than -1, negative ones
  // included, goes to TCsvDb::PickUp.
  if (key.empty()) return;
  TCsvDb db(text);
  db.SetHeader(header);
  t.SetResultTagged(db.PickUp(col, key).SaveToText(), kTagString);
}

// 表条件抽出: the condition may use full-width characters and the connectives
// かつ and または.
void Filter(TTamaBase& t, int) {
  std::string condition = t.PopArgValue();
  std::string text = t.PopArgValue();
  condition = frontend::FoldText(condition);
  // Commas become blanks before the connectives are replaced, and each connective must be followed
  // by a blank. For example, "x=1,かつ y=2" becomes "x=1 かつ y=2" and then "x=1  AND y=2".
  std::replace(condition.begin(), condition.end(), ',', ' ');
  condition = tables::ReplaceAll(condition, "または ", " OR ");
  condition = tables::ReplaceAll(condition, "かつ ", " AND ");
  // それ is emptied first, so a parse error leaves it empty. The first row is always a header here,
  // whatever 表フィールド名 says.
  SetValueOnly(t, "");
  TCsvDb db(text);
  db.SetHeader(true);
  std::string out;
  try {
    out = db.Filter(condition).SaveToText();
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("CSVデータベースの解析エラー。") + e.what());
  }
  t.SetResultTagged(std::move(out), kTagString);
}

// The search state of 表検索 of each interpreter.
TFindCsv& SearchState(TTamaBase& t) {
  // One TFindCsv per interpreter is shared by 表検索, 表検索次の値 and 表検索クリア, so FindNext continues the
  // search that the last Start set up.
  return t.State<TFindCsv>();
}

// 表検索, 表曖昧検索
void Search(TTamaBase& t, int id) {
  std::string key = t.PopArgValue();
  const int32_t col = PopIntegerRead(t);
  std::string text = t.PopArgValue();
  // The flag passed to Start is true for 表検索 and false for 表曖昧検索.
  const int r = SearchState(t).Start(text, key, col, id == kCmdHyouKensaku, HeaderFlag(t));
  t.SetResultTagged(FormatInteger(r), kTagNumber);
}

// 表検索次の値
void SearchNext(TTamaBase& t, int) { t.SetResultTagged(FormatInteger(SearchState(t).FindNext()), kTagNumber); }

// 表検索クリア: それ is not touched.
void SearchClear(TTamaBase& t, int) { SearchState(t).Clear(); }

}  // namespace

// Several names share one handler, which tells them apart by id. Each pattern lists the arguments
// in source order, and the handlers pop them last first.
static const TCommandDef kDefs[] = {
    {"ソート", "?を", kCmdSort, Sort},
    {"数値ソート", "?を", kCmdSuuchiSort, Sort},
    {"逆にする", "?を", kCmdGyakuNiSuru, Reverse},
    {"表ピックアップ", "?の,?列目から,?を", kCmdHyouPickup, PickUp},
    {"表検索", "?の,?列目から,?を", kCmdHyouKensaku, Search},
    {"表検索次の値", "", kCmdHyouKensakuTsugiNoAtai, SearchNext},
    {"表検索クリア", "", kCmdHyouKensakuClear, SearchClear},
    {"表曖昧検索", "?の,?列目から,?を", kCmdHyouAimaiKensaku, Search},
    {"表最大値", "?の,?列目の", kCmdHyouSaidaichi, Statistic},
    {"表最小値", "?の,?列目の", kCmdHyouSaishouchi, Statistic},
    {"表平均値", "?の,?列目の", kCmdHyouHeikinchi, Statistic},
    {"表ソート", "?の,?列目を", kCmdHyouSort, TableSort},
    {"表数値ソート", "?の,?列目を", kCmdHyouSuuchiSort, TableSort},
    {"表合計", "?の,?列目の", kCmdHyouGoukei, Statistic},
    {"行挿入", "?の,?行目へ,?を", kCmdGyouSounyuu, InsertLine},
    {"行削除", "?の,?行目を", kCmdGyouSakujo, DeleteLine},
    {"表列挿入", "?の,?列目へ", kCmdHyouRetsuSounyuu, ColumnEdit},
    {"表列削除", "?の,?列目を", kCmdHyouRetsuSakujo, ColumnEdit},
    {"表重複項目削除", "?の,?列目をキーに", kCmdHyouChoufukuKoumokuSakujo, ColumnEdit},
    {"ハッシュキー列挙", "?の", kCmdHashKeyRekkyo, ListKeys},
    {"辞書項目列挙", "?の", kCmdJishoKoumokuRekkyo, ListKeys},
    {"表列コピー", "?の,?列目を", kCmdHyouRetsuCopy, ColumnEdit},
    {"表列貼付け", "?の,?列目に,?を", kCmdHyouRetsuHaritsuke, PasteColumn},
    {"表日付ソート", "?の,?列目を", kCmdHyouHizukeSort, TableSort},
    {"表条件抽出", "?を,?で", kCmdHyouJoukenChuushutsu, Filter},
    {"表キー合成", "?の,?列目と,?の,?列目で", kCmdHyouKeyGousei, JoinByKey},
    {"要素数", "?の", kCmdYousosuu, RowCount},
    {"配列シャッフル", "?を", kCmdHairetsuShuffle, Shuffle},
    {"表行列交換", "?の", kCmdHyouGyouretsuKoukan, Transpose},
    {"表行数", "?の", kCmdHyouGyousuu, RowCount},
    {"表列数", "?の", kCmdHyouRetsusuu, ColCount},
    {"表列指定置換", "?の,?列目にある,?を,?に", kCmdHyouRetsuShiteiChikan, ReplaceInColumn},
    {"表列移動", "?の,?列目と,?列目を", kCmdHyouRetsuIdou, MoveColumn},
};

namespace {
// This is a linear search of kDefs that returns "" for an id that is not in the table.
const char* CommandName(int id) {
  for (const TCommandDef& d : kDefs)
    if (d.id == id) return d.name;
  return "";
}
}  // namespace

// std::size gives the entry count, so the family stays in step with kDefs.
static const TCommandFamily kFamily = {"tables", kDefs, std::size(kDefs)};

const TCommandFamily& TablesFamily() { return kFamily; }

}  // namespace tama
