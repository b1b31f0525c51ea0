// The descriptions of the words: every command name and system word has one,
// every description names a word of its family's table, and the usages and
// the lookup by folded name are those the reference and an editor show.
#include <gtest/gtest.h>

#include <string>

#include "commands/families.h"
#include "commands/word_docs.h"
#include "commands/word_docs_data.h"
#include "engine/system_words.h"
#include "sjis/convert.h"
#include "words/hash.h"

namespace tama {
namespace {

std::string U8(const std::string& s) { return sjis::SjisToUtf8(s); }

TEST(WordDocs, TheFilesHaveNoFaults) {
  for (const std::string& f : WordDocFaults()) ADD_FAILURE() << U8(f);
}

TEST(WordDocs, EveryCommandNameHasADescription) {
  for (const TCommandFamily& fam : AllCommandFamilies())
    for (size_t i = 0; i < fam.count; ++i) {
      const TCommandDef& d = fam.defs[i];
      const TWordDoc* doc = FindWordDoc(d.name);
      if (!doc) {
        ADD_FAILURE() << fam.family << ": \"" << U8(d.name) << "\" has no description";
        continue;
      }
      EXPECT_FALSE(doc->summary.empty()) << U8(d.name);
      EXPECT_FALSE(doc->body.empty()) << U8(d.name);
      EXPECT_EQ(doc->family, fam.family) << U8(d.name);
      EXPECT_EQ(doc->kind, TWordDocKind::kCommand) << U8(d.name);
      // the name as the word table files it finds the same entry
      EXPECT_EQ(FindWordDoc(FoldOkurigana(d.name)), doc) << U8(d.name);
      bool listed = false;
      for (const auto& [name, pattern] : doc->names)
        listed = listed || (name == d.name && pattern == d.pattern);
      EXPECT_TRUE(listed) << U8(d.name) << " is not among the names of its entry";
    }
}

TEST(WordDocs, EverySystemWordHasADescription) {
  for (const TSystemWordDef& w : SystemWordDefs()) {
    const TWordDoc* doc = FindWordDoc(w.name);
    ASSERT_NE(doc, nullptr) << "system word \"" << U8(w.name) << "\" has no description";
    EXPECT_FALSE(doc->summary.empty()) << U8(w.name);
    EXPECT_FALSE(doc->body.empty()) << U8(w.name);
    EXPECT_EQ(doc->kind, TWordDocKind::kSystemWord) << U8(w.name);
    EXPECT_EQ(doc->readOnly, w.readOnly) << U8(w.name);
  }
}

TEST(WordDocs, AliasesShareOneEntry) {
  const TWordDoc* a = FindWordDoc("文字数");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(FindWordDoc("LEN"), a);
  ASSERT_EQ(a->names.size(), 2u);
  EXPECT_EQ(a->names[0].first, "文字数");
  EXPECT_EQ(a->names[1].first, "LEN");
  EXPECT_EQ(FindWordDoc("言"), FindWordDoc("言う"));
  EXPECT_EQ(FindWordDoc("どこにもない命令"), nullptr);
}

TEST(WordDocs, EveryFamilyHasATitleAndItsEntries) {
  size_t commands = 0, words = 0;
  for (const TWordDocFamily& f : AllWordDocFamilies()) {
    EXPECT_FALSE(f.title.empty()) << f.family;
    for (const TWordDoc* d : f.entries) {
      EXPECT_EQ(d->family, f.family);
      (d->kind == TWordDocKind::kCommand ? commands : words) += d->names.size();
    }
  }
  EXPECT_EQ(commands, 498u);
  EXPECT_EQ(words, 124u);
}

TEST(WordDocs, UsageShowsTheSlotsWithTheirParticles) {
  const struct {
    const char* name;
    const char* pattern;
    const char* usage;
  } cases[] = {
      {"置換", "?の,?を,?に", "Aの、Bを、Cに、置換"},
      {"今", "", "今"},
      {"POS", "?,?", "POS(A,B)"},
      {"LEN", "?", "LEN(A)"},
      {"飛ぶ", "?へ", "Aへ、飛ぶ"},
      {"文字列として扱う", " ?を ", "Aを、文字列として扱う"},
      {"X", "から,?まで", "Aから、Bまで、X"},  // a slot without "?"
  };
  for (const auto& c : cases) EXPECT_EQ(WordDocUsage(c.name, c.pattern), c.usage) << U8(c.usage);
}

TEST(WordDocs, MarkdownShowsNamesUsageAndExample) {
  const TWordDoc* d = FindWordDoc("文字数");
  ASSERT_NE(d, nullptr);
  const std::string md = WordDocMarkdown(*d);
  EXPECT_EQ(md.rfind("### 文字数\n", 0), 0u) << U8(md);
  EXPECT_NE(md.find("`Aの、文字数`"), std::string::npos) << U8(md);
  EXPECT_NE(md.find("`LEN(A)`"), std::string::npos) << U8(md);
  EXPECT_NE(md.find("別名: LEN"), std::string::npos) << U8(md);
  EXPECT_NE(md.find("```tmk\n"), std::string::npos) << U8(md);
  EXPECT_NE(md.find("```output\n"), std::string::npos) << U8(md);
}

// The checks themselves: the compiled-in files with one of them changed.
std::vector<std::string> FaultsWithStrings(const std::string& stringsText) {
  std::vector<TWordDocSource> sources;
  for (size_t i = 0; i < word_docs_data::kSourceCount; ++i) {
    const auto& src = word_docs_data::kSources[i];
    sources.push_back({src.family, std::string(src.family) == "strings" ? stringsText.c_str() : src.text});
  }
  return WordDocFaultsOf(sources);
}

std::string StringsText() {
  for (size_t i = 0; i < word_docs_data::kSourceCount; ++i)
    if (std::string(word_docs_data::kSources[i].family) == "strings") return word_docs_data::kSources[i].text;
  return "";
}

bool HasFault(const std::vector<std::string>& faults, const std::string& part) {
  for (const std::string& f : faults)
    if (f.find(part) != std::string::npos) return true;
  return false;
}

TEST(WordDocs, TheChecksFindWhatIsWrong) {
  const std::string base = StringsText();
  ASSERT_FALSE(base.empty());
  EXPECT_TRUE(FaultsWithStrings(base).empty());
  const struct {
    std::string text;
    const char* fault;
  } cases[] = {
      // a command without its entry
      {"表題: 文字列\n", "命令\"区切る\"に説明がありません。"},
      // an entry for a name that is no command of the family
      {base + "\n== 存在しない命令\n要約: x\n説明: y\n", "\"存在しない命令\"はこの分類の単語ではありません。"},
      // a second entry for the same command under its alias
      {base + "\n== LEN\n要約: x\n説明: y\n", "\"LEN\"の説明が二つあります。"},
      // a field of no known name
      {base + "\n備考: z\n", "知らない欄\"備考\"です。"},
      // a continuation line without its field
      {base + "\n\n\tはぐれた行\n", "欄の外の行です。"},
      // a field written twice
      {"表題: a\n表題: b\n" + base, "欄\"表題\"が二度あります。"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> faults = FaultsWithStrings(c.text);
    EXPECT_TRUE(HasFault(faults, c.fault)) << U8(c.fault);
  }
  // an entry without its summary or description
  std::string noSummary = base;
  const size_t at = noSummary.find("要約: 文字列を区切り文字で分けて");
  ASSERT_NE(at, std::string::npos);
  noSummary.insert(at, "#");
  EXPECT_TRUE(HasFault(FaultsWithStrings(noSummary), "\"区切る\"に要約がありません。"));
}

}  // namespace
}  // namespace tama
