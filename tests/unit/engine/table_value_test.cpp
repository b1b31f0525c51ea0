// Elements written into a value read as a table change the table in place;
// the value must be what reading the text, changing the table and writing it
// back gives, after every write, whatever the text was.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/table_value.h"
#include "support/csvdb.h"

namespace tama {
namespace {

// What a write does to a text the plain way.
std::string Written(const std::string& text, int32_t first, int32_t second, bool two, const std::string& value) {
  TCsvDb t;
  t.LoadFromText(text);
  if (!two)
    t.SetRow(first, value);
  else if (first >= 0 && second >= 0)
    t.SetCell(first, second, value);
  return t.SaveToText();
}

// The element read the plain way.
std::string Read(const std::string& text, int32_t first, int32_t second, bool two) {
  TCsvDb t;
  t.LoadFromText(text);
  if (!two) {
    const TCsvCells* row = t.Row(first);
    if (!row) return {};
    return row->size() == 1 ? (*row)[0] : t.RowText(first);
  }
  return first >= 0 && second >= 0 ? t.GetCell(first, second) : std::string();
}

struct TWrite {
  int32_t first, second;
  bool two;
  std::string value;
};

// A table of texts and writes, each checked against the plain way after every
// write, reading elements and the whole text in between.
void Check(const std::string& start, const std::vector<TWrite>& writes) {
  THashNode var("表", false, 0, start);
  std::string expect = start;
  for (size_t k = 0; k < writes.size(); ++k) {
    const TWrite& w = writes[k];
    expect = Written(expect, w.first, w.second, w.two, w.value);
    ASSERT_TRUE(WriteElement(var, w.first, w.second, w.two, w.value)) << k;
    // elements first (read from the table), then the text (written from it)
    for (int32_t r = -1; r < 5; ++r) {
      std::string room;
      for (int32_t c = -1; c < 4; ++c)
        EXPECT_EQ(ElementOf(var, c, r, true, room), Read(expect, c, r, true)) << k << " " << c << "," << r;
      EXPECT_EQ(ElementOf(var, r, -1, false, room), Read(expect, r, -1, false)) << k << " row " << r;
    }
    if (k % 3 == 0) {
      EXPECT_EQ(var.Value(), expect) << k;
    }
  }
  EXPECT_EQ(var.Value(), expect);
}

TEST(TableValue, WritesAsTheTextWrittenBack) {
  // ragged rows, quoted cells, a text without a final line break, blank and
  // control bytes around cells and values, rows far below, negative indexes
  Check("a,b,c\r\nd\r\n\"e,f\",g", {{1, 0, true, "x"},
                                    {0, 5, true, " y "},
                                    {3, 1, true, "z"},
                                    {-1, 2, true, "w"},
                                    {2, -1, false, "p, q ,\"r\""},
                                    {7, -1, false, "single"},
                                    {0, 0, true, "\tt\r\n"},
                                    {5, 3, true, "wide"},
                                    {0, -1, false, ""},
                                    {-1, -1, false, "none"}});
  Check("", {{1, 3, true, "v"}, {0, 0, true, "u"}, {4, -1, false, "a,b,c,d,e,f"}, {0, 4, false, "n"}});
  Check("only\r\n", {{0, 0, true, "x"}, {0, 2, true, "y"}, {0, 1, false, "r"}});
  // the only row as wide as the table gets narrower
  Check("a\r\nb,c,d\r\ne", {{1, -1, false, "x"}, {0, 0, true, "y"}, {1, -1, false, "1,2,3,4"}});
}

TEST(TableValue, RandomWrites) {
  std::mt19937 rng(20240601);
  const char* const kValues[] = {"", "a", " b ", "c,d", "\"q\"", "x\r\ny", "ID", "漢字", "\t", "1,2,3", "e,,f"};
  const char* const kTexts[] = {"", "a", "a,b\r\nc", "\"x,y\",z\r\n\r\nw", " s , t \r\nu,v,w,x", "1\r\n2\r\n3\r\n"};
  for (int round = 0; round < 200; ++round) {
    std::vector<TWrite> writes;
    const int n = 1 + static_cast<int>(rng() % 12);
    for (int k = 0; k < n; ++k) {
      TWrite w;
      w.two = rng() % 3 != 0;
      w.first = static_cast<int32_t>(rng() % 7) - 1;
      w.second = static_cast<int32_t>(rng() % 7) - 1;
      w.value = kValues[rng() % std::size(kValues)];
      writes.push_back(std::move(w));
    }
    Check(kTexts[rng() % std::size(kTexts)], writes);
    if (HasFatalFailure() || HasNonfatalFailure()) return;
  }
}

TEST(TableValue, AWordSharingTheFormKeepsItsTable) {
  THashNode a("A", false, 0, "1,2\r\n3,4");
  std::string room;
  EXPECT_EQ(ElementOf(a, 1, 0, true, room), "2");
  THashNode b("B", false, 0, "");
  b.CopyValueFrom(a);
  ASSERT_TRUE(WriteElement(a, 1, 0, true, "x"));
  EXPECT_EQ(ElementOf(b, 1, 0, true, room), "2");
  EXPECT_EQ(b.Value(), "1,2\r\n3,4");
  EXPECT_EQ(a.Value(), "1,x\r\n3,4\r\n");
}

}  // namespace
}  // namespace tama
