// The office documents and connection strings without the files.
#include "support/office_docs.h"

#include <gtest/gtest.h>

namespace tama::support {
namespace {

TEST(ConnectionString, PiecesQuotesAndBraces) {
  const auto items = ParseConnectionString(" Provider = SQLite ;Data Source=\"a;b.db\";Driver={X;Y};junk;;Empty=;");
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].key, "Provider");
  EXPECT_EQ(items[0].value, "SQLite");
  EXPECT_EQ(ConnValue(items, "data source"), "a;b.db");
  EXPECT_EQ(ConnValue(items, "DRIVER"), "{X;Y}");
  EXPECT_TRUE(HasConnKey(items, "empty"));
  EXPECT_EQ(ConnValue(items, "missing"), "");
  EXPECT_EQ(JoinConnectionString(items), "Provider=SQLite;Data Source={a;b.db};Driver={X;Y};Empty=;");
}

TEST(ScrubPasswords, KeysUrlsAndSecrets) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Provider=x;Password=abc;User ID=u;", "Provider=x;Password=****;User ID=u;"},
      {"pwd={a;b};uid=u", "pwd=****;uid=u"},
      {"PASSWORD=zz", "PASSWORD=****"},
      {"see ftp://user:pass@host/x", "see ftp://user:****@host/x"},
      {"no such table: tiger", "no such table: ****"},
      {"oldpwd=keep", "oldpwd=keep"},
  };
  for (const auto& c : cases) EXPECT_EQ(ScrubPasswords(c.in, {"tiger"}), c.out) << c.in;
}

TEST(CellNames, ReadAndRefuse) {
  int r = -1, c = -1;
  EXPECT_TRUE(ReadCellName("A1", r, c));
  EXPECT_EQ(r, 0);
  EXPECT_EQ(c, 0);
  EXPECT_TRUE(ReadCellName("AB12", r, c));
  EXPECT_EQ(r, 11);
  EXPECT_EQ(c, 27);
  EXPECT_FALSE(ReadCellName("A0", r, c));
  EXPECT_FALSE(ReadCellName("12", r, c));
  EXPECT_FALSE(ReadCellName("A", r, c));
}

TEST(Document, InsertAndBookmarks) {
  TDocument doc;
  EXPECT_EQ(doc.text, "\r");
  doc.InsertAfter("ab\r\ncd\nef");
  EXPECT_EQ(doc.text, "ab\rcd\ref\r");
  doc.marks = {{"One", 3, 5}, {"after", 6, 8}, {"inside", 4, 4}};
  EXPECT_TRUE(doc.SetBookmark("ONE", "xyz1"));
  EXPECT_EQ(doc.text, "ab\rxyz1\ref\r");
  EXPECT_EQ(doc.marks[0].start, 3u);
  EXPECT_EQ(doc.marks[0].end, 7u);
  EXPECT_EQ(doc.marks[1].start, 8u);
  EXPECT_EQ(doc.marks[1].end, 10u);
  EXPECT_EQ(doc.marks[2].start, 3u);
  EXPECT_FALSE(doc.SetBookmark("none", "x"));
  EXPECT_EQ(DocumentToText(doc), "ab\r\nxyz1\r\nef\r\n");
}

TEST(Document, PackageReadsBack) {
  TDocument doc = DocumentFromText("a\tb<&>\r\nsecond");
  doc.marks = {{"m", 2, 3}, {"end", 12, 12}};
  const auto parts = DocumentPackage(doc);
  ASSERT_EQ(parts.size(), 3u);
  TDocument back = ReadDocumentPart(parts[2].second);
  EXPECT_EQ(back.text, doc.text);
  ASSERT_EQ(back.marks.size(), 2u);
  EXPECT_EQ(back.marks[0].name, "m");
  EXPECT_EQ(back.marks[0].start, 2u);
  EXPECT_EQ(back.marks[0].end, 3u);
  EXPECT_EQ(back.marks[1].start, 12u);
}

TEST(XmlReader, EntitiesEmptyElementsAndPrefixes) {
  TXmlReader r("<?xml version=\"1.0\"?><!-- c --><x:a k='1 &amp; 2'><b/>t&lt;&#65;<![CDATA[<z>]]></x:a>");
  EXPECT_EQ(r.Next(), TXmlReader::kStart);
  EXPECT_EQ(r.Name(), "a");
  EXPECT_EQ(r.Attr("k"), "1 & 2");
  EXPECT_EQ(r.Next(), TXmlReader::kStart);
  EXPECT_EQ(r.Name(), "b");
  EXPECT_EQ(r.Next(), TXmlReader::kEnd);
  EXPECT_EQ(r.Next(), TXmlReader::kText);
  EXPECT_EQ(r.Text(), "t<A");
  EXPECT_EQ(r.Next(), TXmlReader::kText);
  EXPECT_EQ(r.Text(), "<z>");
  EXPECT_EQ(r.Next(), TXmlReader::kEnd);
  EXPECT_EQ(r.Next(), TXmlReader::kDone);
  TXmlReader bad("<a k=1>");
  EXPECT_THROW(bad.Next(), EOfficeFile);
}

}  // namespace
}  // namespace tama::support
