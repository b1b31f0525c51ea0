// The static check on a table of programs: each trap of the language flagged
// at its line and column, and programs written right that give no warning.
#include "lang/check.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "sjis/convert.h"

namespace tama::lang {
namespace {

struct TWant {
  int line, col;
  TWarningKind kind;
};

std::vector<TWant> Found(const TAnalysis& a) {
  std::vector<TWant> out;
  for (const TWarning& w : a.warnings) out.push_back({w.place.line, w.place.col, w.kind});
  return out;
}

std::string Show(const TAnalysis& a) {
  std::string out;
  for (const TWarning& w : a.warnings) out += FormatWarning(a, w) + "\n";
  return out;
}

bool operator==(const TWant& x, const TWant& y) { return x.line == y.line && x.col == y.col && x.kind == y.kind; }

// Included files come from this table instead of the disk.
std::map<std::string, std::string> gFiles;
bool ReadTable(const std::string& path, std::string& text) {
  auto it = gFiles.find(path);
  if (it == gFiles.end()) return false;
  text = it->second;
  return true;
}

TAnalysis Check(const std::string& program) { return Analyze("p.tmk", program, ReadTable); }

struct TCase {
  const char* name;
  const char* program;
  std::vector<TWant> want;
};

using K = TWarningKind;

TEST(Check, EachTrapAtItsLineAndColumn) {
  gFiles = {{"lib.tmk", "*外のラベル\r\n  戻る\r\n*重複\r\n  戻る\r\n"}};
  const TCase cases[] = {
      // an assignment's value is one operand: the command after it never runs
      {"value then a command", "全データは、「a」\n番号は、1\n全データは、全データの、番号行目を、行削除\n",
       {{3, 19, K::kIgnoredRest}}},
      {"literal then a command", "ファイル名は、「txt」の、書込ファイル選択\n", {{1, 13, K::kIgnoredRest}}},
      {"two operands", "Aは、1\nBは、A C\n", {{2, 6, K::kIgnoredRest}}},
      {"operand after an expression", "Aは、1\nBは、A+1 C\n", {{2, 8, K::kIgnoredRest}}},
      // a sentence with an item no slot takes
      {"item access as two items", "本文メモを、作る\nファイル名は、「x」\n本文メモの、テキストを、ファイル名へ、保存\n",
       {{3, 1, K::kSurplus}}},
      {"one item too many", "「a」と、「b」と、表示\n", {{1, 1, K::kSurplus}}},
      {"particle without a slot", "「a」で、表示\n", {{1, 6, K::kBinding}}},
      {"parenthesised call with too many", "表示(1,2)\n", {{1, 1, K::kSurplus}}},
      {"items before a plain label", "「a」と、サブ\n*サブ\n  戻る\n", {{1, 1, K::kSurplus}}},
      // a label as a value
      {"label as a value", "Xは、サブ\n*サブ\n  戻る\n", {{1, 4, K::kLabelAsValue}}},
      // 『AのB』 without the blank
      {"no blank in an argument", "メモを、作る\nメモのテキストを、表示\n", {{2, 1, K::kNoBlankAfterNo}}},
      {"no blank in braces", "Dの、「鍵」は、1\n「{Dの鍵}」を、表示\n", {{2, 3, K::kNoBlankAfterNo}}},
      {"no blank in a value", "Dの、「鍵」は、1\nXは、Dの鍵\n", {{2, 4, K::kNoBlankAfterNo}}},
      // 「 inside 「」
      // (the value is then the empty literal, and the rest is never read)
      {"nested corner brackets", "Xは、「「a」」\n", {{1, 5, K::kNestedQuote}, {1, 6, K::kIgnoredRest}}},
      // labels
      {"jump to an undefined label", "ないへ、飛ぶ\n", {{1, 1, K::kUndefinedLabel}}},
      {"call of an undefined label", "ないを、呼ぶ\n", {{1, 1, K::kUndefinedLabel}}},
      {"error handler undefined", "ないに、エラー処理設定\n", {{1, 1, K::kUndefinedLabel}}},
      {"event to an undefined label", "Bボタンを、作る\nBボタンの、クリックした時は、押した\n", {{2, 16, K::kUndefinedLabel}}},
      {"label defined twice", "*A\n  戻る\n*A\n  戻る\n", {{3, 1, K::kLabelTwice}}},
      {"label named like a command", "*表示\n  戻る\n", {{1, 1, K::kLabelTwice}}},
      // unknown words
      {"unknown command", "「a」と、表事\n", {{1, 6, K::kUnknownWord}}},
      {"particle glued to the command", "「a」を表示\n", {{1, 1, K::kUnknownWord}}},
      // system words assigned
      {"read-only system word", "回数は、3\n", {{1, 1, K::kSystemWord}}},
      {"constant system word", "横は、3\n", {{1, 1, K::kSystemWord}}},
      {"command assigned", "表示は、3\n", {{1, 1, K::kSystemWord}}},
      // what cannot be read at all
      {"unclosed quote", "「a」と、表示\n「b と、表示\n", {{2, 1, K::kUnbalanced}}},
      {"unclosed parenthesis", "Xは、(1+2\n", {{1, 4, K::kUnbalanced}}},
      {"else もし", "もし 1=1 ならば 「a」と、表示\n違えば もし 1=2 ならば 「b」と、表示\n", {{2, 5, K::kSyntax}}},
      // places in full-width text: columns count characters
      {"full-width columns", "Ａは、　１\nＢは、Ａ　Ｃ\n", {{2, 6, K::kIgnoredRest}}},
      // in a block, in a label, in an included file's caller
      {"inside a block", "3回\n(\n  「a」と、表事\n)\n", {{3, 8, K::kUnknownWord}}},
      {"inside a condition's block", "もし 1=1 ならば\n  Xは、1 2\n", {{2, 8, K::kIgnoredRest}}},
  };
  for (const TCase& c : cases) {
    const TAnalysis a = Check(c.program);
    EXPECT_EQ(Found(a), c.want) << c.name << "\n" << Show(a);
  }
}

TEST(Check, ProgramsWrittenRightGiveNoWarning) {
  gFiles = {{"lib.tmk", "*外のラベル\r\n  「外」と、表示\r\n  戻る\r\n"}};
  const char* programs[] = {
      // the fixes the warnings propose
      "全データは、「a\nb」\n番号は、1\n全データの、番号行目を、行削除\n全データは、それ\n",
      "本文メモを、作る\nファイル名は、「x」\n本文は、本文メモの テキスト\n本文を、ファイル名へ、保存\n"
      "(本文メモの テキスト)を、ファイル名へ、保存\n",
      "「txt」の、書込ファイル選択\nファイル名は、それ\n",
      "メモを、作る\n「{メモの テキスト}」を、表示\nXは、メモの テキスト\n",
      "Xは、『「入れ子」』\n",
      // sentences of every kind
      "「こんにちは」と、言う\n「A」と、表示して、「B」と、表示\nAは、1+2*3\nAを、表示\n",
      "iを、1から、3まで、繰り返す\n(\n  iを、表示\n)\n",
      "3回\n  回数を、表示\n",
      "Aは、2\nもし A=1 ならば\n(\n  「一」と、表示\n)\n違えば\n(\n  「他」と、表示\n)\n",
      "もし 1=1 ならば 「a」と、表示;おわり\n",
      "Aは、1\n(A=1) ? (「真」と、表示)\n",
      "「1\n2」を、反復 (それを、表示)\n",
      "Aは、0\n「A<3」で、ループ (Aは、A+1)\n",
      "Xは、2\nXで、条件分岐\n1の時、「一」と、表示\n2の時、「二」と、表示\nその他の時、「他」と、表示\n",
      "サブを、呼ぶ\n結果は、F(1,2)\nFへ、飛ぶ\n*サブ\n  戻る\n*F\n  引数取得\n  戻る\n",
      "Fを、「?と,?を」で、関数定義\n1と、2を、F\nXは、F(1,2)\n*F\n  引数取得\n  戻る\n",
      "「lib.tmk」を、取り込む\n外のラベル\n外のラベルを、呼ぶ\n",
      "Dの、「鍵」は、「値」\n(Dの 鍵)を、表示\nXは、Dの 鍵\n「{Dの 鍵}」を、表示\n",
      "OKボタンを、作る\nOKボタンの、クリックした時は、押した\nOKボタンの、テキストは、「OK」\n待機\n*押した\n"
      "  「押した」と、言う\n  戻る\n",
      "母艦の、タイトルは、「名簿」\nXは、母艦の タイトル\n",
      "文字サイズは、20\nそれは、1\n表示出力先は、「out.txt」\n",
      "「a」と、表示。「b」と、表示;「c」と、表示\n",
      "A=5\nAを、表示\n",
      "Aは、「x」&\n  「y」\nAを、表示\n",
      "Aは、「1,2」\nBは、A#0\nA#1は、3\n",
      "全ての値は、1\nそれは、今\n今を、表示\n",
      "「置換」を、「?の ?を ?に 文字置換」に、名義変更\n「abc」の、「b」を、「x」に、文字置換\n",
      "※チェック無視: わざと\n「a」と、表事\n「b」と、表事 ※ チェック無視\n",
      // the example of the README
      "「a」と、表事 ※チェック無視: わざと未定義の命令\n",
  };
  for (const char* p : programs) {
    const TAnalysis a = Check(p);
    EXPECT_TRUE(a.warnings.empty()) << p << "\n" << Show(a);
  }
}

TEST(Check, WarningsAreOneGnuLineEach) {
  const TAnalysis a = Check("Xは、「a」 「b\nc」\n表事\n");
  ASSERT_EQ(a.warnings.size(), 2u) << Show(a);
  const std::string first = FormatWarning(a, a.warnings[0]);
  EXPECT_EQ(first.rfind("p.tmk:1:8: ", 0), 0u) << first;
  EXPECT_EQ(first.find('\n'), std::string::npos) << first;
  EXPECT_NE(first.find(sjis::SjisToUtf8("警告: ")), std::string::npos) << first;
  EXPECT_EQ(FormatWarning(a, a.warnings[1]).rfind("p.tmk:3:1: ", 0), 0u);
}

TEST(Check, UnknownWordsSuggestTheNearestNames) {
  struct TGuess {
    const char* program;
    const char* part;  // a text the message must hold
  };
  const TGuess cases[] = {
      {"「a」と、表事\n", "もしかして: 表示"},
      {"「a」を表示\n", "もしかして: 「a」を、表示"},
      {"Aは、1\nAを表示\n", "もしかして: Aを、表示"},
      {"サブルーチン１\n*サブルーチン\n  戻る\n", "もしかして: サブルーチン"},
  };
  for (const TGuess& c : cases) {
    const TAnalysis a = Check(c.program);
    ASSERT_EQ(a.warnings.size(), 1u) << c.program << Show(a);
    EXPECT_NE(a.warnings[0].message.find(c.part), std::string::npos) << Show(a);
  }
  // nothing near: no guess at all
  const TAnalysis a = Check("ほげほげふがふが\n");
  ASSERT_EQ(a.warnings.size(), 1u);
  EXPECT_EQ(a.warnings[0].message.find("もしかして"), std::string::npos) << Show(a);
}

TEST(Check, LabelsOfIncludedFilesComeAfterTheProgramsOwn) {
  // the program's labels are collected before it runs; an included file's
  // when 取り込む runs: the second definition is the included one
  gFiles = {{"lib.tmk", "*外のラベル\r\n  戻る\r\n*重複\r\n  戻る\r\n"}};
  const TAnalysis a = Check("「lib.tmk」を、取り込む\n*重複\n  戻る\n");
  ASSERT_EQ(a.warnings.size(), 1u) << Show(a);
  EXPECT_EQ(a.warnings[0].file, 1u);
  EXPECT_EQ(a.warnings[0].place.line, 3);
  EXPECT_EQ(a.warnings[0].kind, K::kLabelTwice);
}

TEST(Check, SymbolsAndLabelUses) {
  gFiles = {{"lib.tmk", "*外\r\n  戻る\r\n"}};
  const TAnalysis a = Check("「lib.tmk」を、取り込む\nOKボタンを、作る\nXは、1\n外へ、飛ぶ\n*内\n  戻る\n");
  ASSERT_EQ(a.files.size(), 2u);
  std::map<std::string, TSymbolKind> got;
  for (const TSymbol& s : a.symbols) got[s.name] = s.kind;
  EXPECT_EQ(got["OKボタン"], TSymbolKind::kObject);
  EXPECT_EQ(got["X"], TSymbolKind::kVariable);
  EXPECT_EQ(got["内"], TSymbolKind::kLabel);
  EXPECT_EQ(got["外"], TSymbolKind::kLabel);
  for (const TSymbol& s : a.symbols) {
    if (s.name == "外") {
      EXPECT_EQ(s.file, 1u);
    }
    if (s.name == "OKボタン") {
      EXPECT_EQ(s.objectKind, 0);  // ボタン
    }
  }
  ASSERT_EQ(a.references.size(), 1u);
  EXPECT_EQ(a.references[0].name, "外");
  EXPECT_EQ(a.files[0].PlaceOfCanonical(a.references[0].at).line, 4);
}

}  // namespace
}  // namespace tama::lang
