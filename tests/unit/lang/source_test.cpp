// Places in a program as the user wrote it, the comment that silences the
// check, the edit distance of names, and programs held as UTF-8.
#include <gtest/gtest.h>

#include <cstring>

#include "lang/check.h"
#include "lang/source.h"
#include "lang/vocabulary.h"

namespace tama::lang {
namespace {

TEST(Source, CanonicalPlacesAreTheLinesAndColumnsWritten) {
  // full-width characters fold to one byte, a comment and a brace comment
  // go, a tab is one column
  const TSourceFile f("p.tmk", "Ａは、　１ ※注釈\n{二行の\n注釈}\tＢは、2\n");
  const std::string& c = f.Canonical();
  struct TAt {
    const char* canonical;  // a text of the canonical text (its last byte is meant)
    TPlace place;
  };
  const TAt cases[] = {{"A", {1, 1}}, {" 1", {1, 5}}, {"B", {3, 5}}, {",2", {3, 8}}};
  for (const TAt& a : cases) {
    const size_t at = c.find(a.canonical) + std::strlen(a.canonical) - 1;
    ASSERT_NE(at, std::string::npos) << a.canonical;
    const TPlace p = f.PlaceOfCanonical(at);
    EXPECT_EQ(p.line, a.place.line) << a.canonical;
    EXPECT_EQ(p.col, a.place.col) << a.canonical;
    EXPECT_EQ(f.SourceOffsetOf(p), f.SourceOffset(at)) << a.canonical;
  }
  EXPECT_EQ(f.LineCount(), 3);
  EXPECT_EQ(f.Line(3), "注釈}\tＢは、2");
}

TEST(Source, TheCommentThatSilences) {
  struct TCase {
    const char* text;
    std::vector<int> silenced;
  };
  const TCase cases[] = {
      {"A ※チェック無視\nB\n", {1}},                    // at the end of its line
      {"※チェック無視: わけ\nB\nC\n", {2}},               // alone: the next line
      {"  ’ チェック無視\nB\n", {2}},                     // indented, with a blank after the mark
      {"A //チェック無視\nB {チェック無視}\nC\n", {1, 2}},  // // and a brace comment
      {"A ※ ちぇっく無視\nB ※ 無視\n", {}},             // other words do not
      {"「※チェック無視」\n", {}},                        // inside a literal it is no comment
  };
  for (const TCase& c : cases) {
    const TSourceFile f("p.tmk", c.text);
    std::vector<int> got;
    for (int line = 1; line <= f.LineCount() + 1; ++line)
      if (f.Silenced(line)) got.push_back(line);
    EXPECT_EQ(got, c.silenced) << c.text;
  }
}

TEST(Vocabulary, CommandsAreFoundAsTheExecutorFindsThem) {
  const TVocabulary& v = TVocabulary::Get();
  ASSERT_NE(v.FindCommand("繰り返す"), nullptr);
  EXPECT_EQ(v.FindCommand("繰り返す"), v.FindCommand("繰返"));
  EXPECT_EQ(v.FindCommand("表示して"), v.FindCommand("表示"));
  EXPECT_EQ(v.FindCommand("ない命令"), nullptr);
  EXPECT_EQ(v.FindFiled("繰り返す"), nullptr);  // filed under its folded name only
  const TCommandEntry* read = v.FindCommand("読む");
  ASSERT_NE(read, nullptr);
  bool alias = false;
  for (const TCommandEntry* e : v.NamesOf(*read)) alias = alias || std::string(e->def->name) == "開く";
  EXPECT_TRUE(alias);
  EXPECT_TRUE(v.IsInvokableEvent("クリックした時"));
  EXPECT_FALSE(v.IsInvokableEvent("テキスト"));
  EXPECT_GE(v.PropertyIndex("テキスト"), 0);
}

TEST(Vocabulary, DistanceCountsCharacters) {
  EXPECT_EQ(CharDistance("表示", "表示"), 0u);
  EXPECT_EQ(CharDistance("表事", "表示"), 1u);
  EXPECT_EQ(CharDistance("ab", "表示"), 2u);
  EXPECT_EQ(CharDistance("", "表示する"), 4u);
}

TEST(Check, ProgramsHeldAsUtf8KeepTheirColumns) {
  // an emoji has no Shift-JIS form: warned at its place, and the columns
  // after it are those of the text as held
  const std::u8string text = u8"Xは、「\U0001F600」 Y\n";
  const TAnalysis a = AnalyzeUtf8("p.tmk", std::string(reinterpret_cast<const char*>(text.data()), text.size()));
  ASSERT_EQ(a.warnings.size(), 2u);
  EXPECT_EQ(a.warnings[0].kind, TWarningKind::kUnencodable);
  EXPECT_EQ(a.warnings[0].place.col, 5);
  EXPECT_EQ(a.warnings[1].kind, TWarningKind::kIgnoredRest);
  EXPECT_EQ(a.warnings[1].place.col, 8);
  // a silenced line keeps the character to itself
  const std::u8string quiet = u8"Xは、「\U0001F600」 ※チェック無視\n";
  EXPECT_TRUE(AnalyzeUtf8("p.tmk", std::string(reinterpret_cast<const char*>(quiet.data()), quiet.size()))
                  .warnings.empty());
}

}  // namespace
}  // namespace tama::lang
