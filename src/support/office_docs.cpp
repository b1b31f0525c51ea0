#include "support/office_docs.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "sjis/convert.h"
#include "sjis/sjis.h"
#include "support/number.h"
#include "support/xml.h"

namespace tama::support {

namespace {

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view LocalName(std::string_view name) {
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualFold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

// ---------------------------------------------------------------- XML reader

std::string XmlDecode(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '&') {
      out += raw[i];
      continue;
    }
    const size_t semi = raw.find(';', i);
    if (semi == std::string_view::npos || semi - i > 12) {
      out += '&';
      continue;
    }
    const std::string_view ent = raw.substr(i + 1, semi - i - 1);
    if (ent == "amp") out += '&';
    else if (ent == "lt") out += '<';
    else if (ent == "gt") out += '>';
    else if (ent == "quot") out += '"';
    else if (ent == "apos") out += '\'';
    else if (ent.size() > 1 && ent[0] == '#') {
      const bool hex = ent[1] == 'x' || ent[1] == 'X';
      const std::string digits(ent.substr(hex ? 2 : 1));
      char* end = nullptr;
      const unsigned long u = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
      if (digits.empty() || *end) {
        out += '&';
        continue;
      }
      const char32_t cp = static_cast<char32_t>(u);
      if (cp < 0x110000) sjis::AppendUtf8(out, cp);
    } else {
      out += '&';
      continue;
    }
    i = semi;
  }
  return out;
}


std::string TXmlReader::Attr(std::string_view localName, bool* found) const {
  for (const auto& [k, v] : attrs_)
    if (LocalName(k) == localName) {
      if (found) *found = true;
      return v;
    }
  if (found) *found = false;
  return {};
}

void TXmlReader::ReadTag() {
  // at the character after "<"
  attrs_.clear();
  const size_t start = pos_;
  while (pos_ < s_.size() && !IsXmlSpace(s_[pos_]) && s_[pos_] != '>' && s_[pos_] != '/') ++pos_;
  name_.assign(LocalName(s_.substr(start, pos_ - start)));
  for (;;) {
    while (pos_ < s_.size() && IsXmlSpace(s_[pos_])) ++pos_;
    if (pos_ >= s_.size()) throw EOfficeFile("unterminated tag <" + name_ + ">");
    if (s_[pos_] == '>') {
      ++pos_;
      return;
    }
    if (s_[pos_] == '/') {
      ++pos_;
      pendingEnd_ = true;
      continue;
    }
    const size_t k = pos_;
    while (pos_ < s_.size() && s_[pos_] != '=' && !IsXmlSpace(s_[pos_]) && s_[pos_] != '>') ++pos_;
    std::string key(s_.substr(k, pos_ - k));
    while (pos_ < s_.size() && IsXmlSpace(s_[pos_])) ++pos_;
    if (pos_ >= s_.size() || s_[pos_] != '=') throw EOfficeFile("attribute without value in <" + name_ + ">");
    ++pos_;
    while (pos_ < s_.size() && IsXmlSpace(s_[pos_])) ++pos_;
    if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\'')) throw EOfficeFile("unquoted attribute in <" + name_ + ">");
    const char q = s_[pos_++];
    const size_t v = pos_;
    while (pos_ < s_.size() && s_[pos_] != q) ++pos_;
    if (pos_ >= s_.size()) throw EOfficeFile("unterminated attribute in <" + name_ + ">");
    attrs_.emplace_back(std::move(key), XmlDecode(s_.substr(v, pos_ - v)));
    ++pos_;
  }
}

TXmlReader::TKind TXmlReader::Next() {
  if (pendingEnd_) {
    pendingEnd_ = false;
    attrs_.clear();
    return kEnd;
  }
  for (;;) {
    if (pos_ >= s_.size()) return kDone;
    if (s_[pos_] != '<') {
      const size_t lt = s_.find('<', pos_);
      const size_t end = lt == std::string_view::npos ? s_.size() : lt;
      text_ = XmlDecode(s_.substr(pos_, end - pos_));
      pos_ = end;
      return kText;
    }
    if (s_.compare(pos_, 4, "<!--") == 0) {
      const size_t e = s_.find("-->", pos_ + 4);
      if (e == std::string_view::npos) throw EOfficeFile("unterminated comment");
      pos_ = e + 3;
      continue;
    }
    if (s_.compare(pos_, 9, "<![CDATA[") == 0) {
      const size_t e = s_.find("]]>", pos_ + 9);
      if (e == std::string_view::npos) throw EOfficeFile("unterminated CDATA");
      text_.assign(s_.substr(pos_ + 9, e - pos_ - 9));
      pos_ = e + 3;
      return kText;
    }
    if (s_.compare(pos_, 2, "<?") == 0 || s_.compare(pos_, 2, "<!") == 0) {
      const size_t e = s_.find('>', pos_);
      if (e == std::string_view::npos) throw EOfficeFile("unterminated declaration");
      pos_ = e + 1;
      continue;
    }
    if (s_.compare(pos_, 2, "</") == 0) {
      const size_t e = s_.find('>', pos_);
      if (e == std::string_view::npos) throw EOfficeFile("unterminated end tag");
      std::string_view n = s_.substr(pos_ + 2, e - pos_ - 2);
      while (!n.empty() && IsXmlSpace(n.back())) n.remove_suffix(1);
      name_.assign(LocalName(n));
      attrs_.clear();
      pos_ = e + 1;
      return kEnd;
    }
    ++pos_;
    ReadTag();
    return kStart;
  }
}

// ---------------------------------------------------------------- workbooks

bool ReadCellName(std::string_view ref, int& row, int& col) {
  size_t i = 0;
  long c = 0, r = 0;
  while (i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) {
    c = c * 26 + (AsciiLower(ref[i]) - 'a' + 1);
    if (c > 1000000) return false;
    ++i;
  }
  if (i == 0 || i == ref.size()) return false;
  for (; i < ref.size(); ++i) {
    if (ref[i] < '0' || ref[i] > '9') return false;
    r = r * 10 + (ref[i] - '0');
    if (r > 100000000) return false;
  }
  if (r < 1) return false;
  row = static_cast<int>(r - 1);
  col = static_cast<int>(c - 1);
  return true;
}

namespace {

const std::string* Part(const std::map<std::string, std::string>& parts, const std::string& name) {
  auto it = parts.find(name);
  return it == parts.end() ? nullptr : &it->second;
}

// The folder of a part name, with its "/".
std::string FolderOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// Relationship targets by id, and by the last word of their type.
void ReadRels(const std::string* xml, const std::string& base, std::map<std::string, std::string>& byId,
              std::map<std::string, std::string>& byType) {
  if (!xml) return;
  TXmlReader r(*xml);
  for (auto k = r.Next(); k != TXmlReader::kDone; k = r.Next()) {
    if (k != TXmlReader::kStart || r.Name() != "Relationship") continue;
    std::string target = r.Attr("Target");
    if (!target.empty() && target[0] == '/') target.erase(0, 1);
    else target = base + target;
    // "a/b/../c" -> "a/c"
    for (size_t up; (up = target.find("/../")) != std::string::npos;) {
      const size_t before = target.rfind('/', up == 0 ? 0 : up - 1);
      target.erase(before == std::string::npos ? 0 : before + 1, up + 4 - (before == std::string::npos ? 0 : before + 1));
    }
    const std::string type = r.Attr("Type");
    byId[r.Attr("Id")] = target;
    byType[type.substr(type.rfind('/') + 1)] = target;
  }
}

// The text of a shared or inline string: its <t> pieces outside phonetic runs.
std::string StringItem(TXmlReader& r, const std::string& closing) {
  std::string out;
  int phonetic = 0;
  bool inT = false;
  for (auto k = r.Next(); k != TXmlReader::kDone; k = r.Next()) {
    if (k == TXmlReader::kStart) {
      if (r.Name() == "rPh") ++phonetic;
      else if (r.Name() == "t") inT = true;
    } else if (k == TXmlReader::kEnd) {
      if (r.Name() == closing) break;
      if (r.Name() == "rPh") --phonetic;
      else if (r.Name() == "t") inT = false;
    } else if (inT && phonetic == 0) {
      out += r.Text();
    }
  }
  return out;
}

std::string NumberText(const std::string& v) {
  if (v.empty()) return v;
  char* end = nullptr;
  const double d = std::strtod(v.c_str(), &end);
  if (*end) return v;
  return FormatNumber(static_cast<long double>(d));
}

void ReadSheet(const std::string& xml, const std::vector<std::string>& shared, TSheet& sheet) {
  TXmlReader r(xml);
  int row = -1, col = -1;
  std::string type, value;
  bool inV = false, have = false;
  for (auto k = r.Next(); k != TXmlReader::kDone; k = r.Next()) {
    if (k == TXmlReader::kStart) {
      const std::string& n = r.Name();
      if (n == "row") {
        bool found = false;
        const std::string rr = r.Attr("r", &found);
        row = found ? std::atoi(rr.c_str()) - 1 : row + 1;
        col = -1;
      } else if (n == "c") {
        int cr = row, cc = col + 1;
        bool found = false;
        const std::string ref = r.Attr("r", &found);
        if (found && ReadCellName(ref, cr, cc)) row = cr;
        col = cc;
        type = r.Attr("t");
        value.clear();
        have = false;
      } else if (n == "v") {
        inV = true;
      } else if (n == "is") {
        value = sjis::Utf8ToSjisLossy(StringItem(r, "is"));
        have = true;
        type = "inline";
      }
    } else if (k == TXmlReader::kText) {
      if (inV) {
        value += r.Text();
        have = true;
      }
    } else {
      const std::string& n = r.Name();
      if (n == "v") {
        inV = false;
      } else if (n == "c") {
        if (have && row >= 0 && col >= 0) {
          std::string text;
          if (type == "s") {
            const long i = std::atol(value.c_str());
            if (i >= 0 && static_cast<size_t>(i) < shared.size()) text = shared[static_cast<size_t>(i)];
          } else if (type == "b") {
            text = value == "1" ? "TRUE" : "FALSE";
          } else if (type == "str" || type == "e") {
            text = sjis::Utf8ToSjisLossy(value);
          } else if (type == "inline") {
            text = value;
          } else {
            text = NumberText(value);
          }
          if (!text.empty()) sheet.cells[{row, col}] = std::move(text);
        }
      }
    }
  }
}

}  // namespace

void ReadWorkbookParts(const std::map<std::string, std::string>& parts, std::vector<TSheet>& sheets, int& active) {
  std::map<std::string, std::string> rootById, rootByType;
  ReadRels(Part(parts, "_rels/.rels"), "", rootById, rootByType);
  std::string bookName = "xl/workbook.xml";
  if (auto it = rootByType.find("officeDocument"); it != rootByType.end()) bookName = it->second;
  const std::string* book = Part(parts, bookName);
  if (!book) throw EOfficeFile("no workbook part");
  const std::string base = FolderOf(bookName);
  std::map<std::string, std::string> byId, byType;
  const std::string relsName = base + "_rels/" + bookName.substr(base.size()) + ".rels";
  ReadRels(Part(parts, relsName), base, byId, byType);

  std::vector<std::string> shared;
  {
    std::string ssName = base + "sharedStrings.xml";
    if (auto it = byType.find("sharedStrings"); it != byType.end()) ssName = it->second;
    if (const std::string* ss = Part(parts, ssName)) {
      TXmlReader r(*ss);
      for (auto k = r.Next(); k != TXmlReader::kDone; k = r.Next())
        if (k == TXmlReader::kStart && r.Name() == "si") shared.push_back(sjis::Utf8ToSjisLossy(StringItem(r, "si")));
    }
  }

  sheets.clear();
  active = 0;
  TXmlReader r(*book);
  for (auto k = r.Next(); k != TXmlReader::kDone; k = r.Next()) {
    if (k != TXmlReader::kStart) continue;
    if (r.Name() == "workbookView") {
      active = std::atoi(r.Attr("activeTab").c_str());
    } else if (r.Name() == "sheet") {
      TSheet sheet;
      sheet.name = sjis::Utf8ToSjisLossy(r.Attr("name"));
      auto it = byId.find(r.Attr("id"));
      if (it != byId.end())
        if (const std::string* xml = Part(parts, it->second)) ReadSheet(*xml, shared, sheet);
      sheets.push_back(std::move(sheet));
    }
  }
  if (sheets.empty()) throw EOfficeFile("no sheet");
  if (active < 0 || active >= static_cast<int>(sheets.size())) active = 0;
}

// ---------------------------------------------------------------- documents

std::string ParagraphText(std::string_view sjis) {
  std::string out;
  out.reserve(sjis.size());
  for (size_t i = 0; i < sjis.size(); ++i) {
    if (sjis[i] == '\r') {
      out += '\r';
      if (i + 1 < sjis.size() && sjis[i + 1] == '\n') ++i;
    } else if (sjis[i] == '\n') {
      out += '\r';
    } else {
      const size_t n = sjis::CharLen(sjis, i);
      out.append(sjis, i, n);
      i += n - 1;
    }
  }
  return out;
}

void TDocument::InsertAfter(std::string_view sjis) {
  const std::string piece = ParagraphText(sjis);
  const size_t at = text.empty() ? 0 : text.size() - 1;
  if (text.empty()) text = "\r";
  text.insert(at, piece);
  for (TMark& m : marks) {
    if (m.start > at) m.start += piece.size();
    if (m.end > at) m.end += piece.size();
  }
}

bool TDocument::SetBookmark(std::string_view name, std::string_view sjis) {
  auto it = std::find_if(marks.begin(), marks.end(), [&](const TMark& m) { return EqualFold(m.name, name); });
  if (it == marks.end()) return false;
  const std::string piece = ParagraphText(sjis);
  const size_t start = std::min(it->start, text.size());
  const size_t end = std::clamp(it->end, start, text.size());
  text.replace(start, end - start, piece);
  const size_t newEnd = start + piece.size();
  const auto shift = [&](size_t p) { return p <= start ? p : p >= end ? p - (end - start) + piece.size() : start; };
  for (TMark& m : marks) {
    if (&m == &*it) continue;
    m.start = shift(m.start);
    m.end = shift(m.end);
  }
  it->start = start;
  it->end = newEnd;
  if (text.empty() || text.back() != '\r') text += '\r';
  return true;
}

TDocument DocumentFromText(std::string_view sjis) {
  TDocument doc;
  doc.text = ParagraphText(sjis);
  if (doc.text.empty() || doc.text.back() != '\r') doc.text += '\r';
  return doc;
}

std::string DocumentToText(const TDocument& doc) {
  std::string out;
  out.reserve(doc.text.size() + doc.text.size() / 16);
  for (size_t i = 0; i < doc.text.size(); ++i) {
    const size_t n = sjis::CharLen(doc.text, i);
    if (n == 1 && doc.text[i] == '\r') out += "\r\n";
    else out.append(doc.text, i, n);
    i += n - 1;
  }
  return out;
}

TDocument ReadDocumentPart(std::string_view xml) {
  TDocument doc;
  std::string utf8;
  struct TOpen {
    std::string name;
    size_t start;
  };
  std::map<std::string, TOpen> open;
  std::vector<std::pair<std::string, std::pair<size_t, size_t>>> marks;
  bool inBody = false, inT = false;
  int run = 0, runProps = 0;
  TXmlReader r(xml);
  // positions are kept in the Shift-JIS text: texts are converted piece by piece
  std::string text;
  auto flush = [&] {
    if (!utf8.empty()) text += sjis::Utf8ToSjisLossy(utf8);
    utf8.clear();
  };
  for (auto k = r.Next(); k != TXmlReader::kDone; k = r.Next()) {
    const std::string& n = r.Name();
    if (k == TXmlReader::kStart) {
      if (n == "body") inBody = true;
      if (!inBody) continue;
      if (n == "r") ++run;
      else if (n == "rPr") ++runProps;
      else if (n == "t" && run > 0) inT = true;
      else if (run > 0 && runProps == 0 && n == "tab") utf8 += '\t';
      else if (run > 0 && runProps == 0 && n == "cr") utf8 += '\v';
      else if (run > 0 && runProps == 0 && n == "br") utf8 += r.Attr("type") == "page" ? '\f' : '\v';
      else if (n == "bookmarkStart") {
        flush();
        open[r.Attr("id")] = {r.Attr("name"), text.size()};
      } else if (n == "bookmarkEnd") {
        flush();
        auto it = open.find(r.Attr("id"));
        if (it != open.end()) {
          marks.push_back({it->second.name, {it->second.start, text.size()}});
          open.erase(it);
        }
      }
    } else if (k == TXmlReader::kEnd) {
      if (n == "body") inBody = false;
      else if (n == "r" && run > 0) --run;
      else if (n == "rPr" && runProps > 0) --runProps;
      else if (n == "t") inT = false;
      else if (n == "p" && inBody) {
        flush();
        text += '\r';
      }
    } else if (inT) {
      utf8 += r.Text();
    }
  }
  flush();
  if (text.empty() || text.back() != '\r') text += '\r';
  doc.text = std::move(text);
  for (auto& [name, range] : marks) doc.marks.push_back({sjis::Utf8ToSjisLossy(name), range.first, range.second});
  return doc;
}

std::vector<std::pair<std::string, std::string>> DocumentPackage(const TDocument& doc) {
  std::vector<std::pair<std::string, std::string>> parts;
  parts.emplace_back("[Content_Types].xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                     "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                     "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                     "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
                     "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
                     "</Types>");
  parts.emplace_back("_rels/.rels",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                     "relationships/officeDocument\" Target=\"word/document.xml\"/>"
                     "</Relationships>");
  // bookmark starts and ends by position: at one place the ends of earlier
  // bookmarks come first, then the starts, then the ends of empty ones
  struct TEvent {
    size_t pos;
    int order;  // 0 end, 1 start, 2 end of an empty bookmark
    size_t mark;
  };
  std::vector<TEvent> events;
  for (size_t i = 0; i < doc.marks.size(); ++i) {
    const size_t s = std::min(doc.marks[i].start, doc.text.size());
    events.push_back({s, 1, i});
    const size_t e = std::clamp(doc.marks[i].end, s, doc.text.size());
    events.push_back({e, e == s ? 2 : 0, i});
  }
  std::stable_sort(events.begin(), events.end(), [](const TEvent& a, const TEvent& b) {
    return a.pos != b.pos ? a.pos < b.pos : a.order < b.order;
  });
  std::string body;
  std::string run, seg;
  auto flushSeg = [&] {
    if (seg.empty()) return;
    run += "<w:t xml:space=\"preserve\">" + XmlEscape(sjis::SjisToUtf8(seg)) + "</w:t>";
    seg.clear();
  };
  auto flushRun = [&] {
    flushSeg();
    if (!run.empty()) body += "<w:r>" + run + "</w:r>";
    run.clear();
  };
  const std::string& t = doc.text;
  size_t ev = 0;
  bool inPara = true;
  body += "<w:p>";
  for (size_t i = 0;; ) {
    while (ev < events.size() && events[ev].pos <= i) {
      flushRun();
      const TEvent& e = events[ev++];
      const std::string id = std::to_string(e.mark);
      if (e.order == 1)
        body += "<w:bookmarkStart w:id=\"" + id + "\" w:name=\"" + XmlEscape(sjis::SjisToUtf8(doc.marks[e.mark].name)) +
                "\"/>";
      else
        body += "<w:bookmarkEnd w:id=\"" + id + "\"/>";
    }
    if (i >= t.size()) break;
    const size_t n = sjis::CharLen(t, i);
    const char c = t[i];
    if (n == 1 && c == '\r') {
      flushRun();
      body += "</w:p>";
      inPara = false;
      if (i + 1 < t.size()) {
        body += "<w:p>";
        inPara = true;
      }
    } else if (n == 1 && c == '\t') {
      flushSeg();
      run += "<w:tab/>";
    } else if (n == 1 && c == '\v') {
      flushSeg();
      run += "<w:br/>";
    } else if (n == 1 && c == '\f') {
      flushSeg();
      run += "<w:br w:type=\"page\"/>";
    } else if (n == 1 && static_cast<unsigned char>(c) < 0x20) {
      // other control characters have no place in a document
    } else {
      seg.append(t, i, n);
    }
    i += n;
  }
  flushRun();
  if (inPara) body += "</w:p>";
  parts.emplace_back("word/document.xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
                         body + "</w:body></w:document>");
  return parts;
}

// ---------------------------------------------------------------- connection strings

std::vector<TConnItem> ParseConnectionString(std::string_view text) {
  std::vector<TConnItem> items;
  size_t i = 0;
  while (i < text.size()) {
    // the key, up to "=" or ";"
    size_t k = i;
    while (i < text.size() && text[i] != '=' && text[i] != ';') i += sjis::CharLen(text, i);
    const std::string_view key = TrimBlanks(text.substr(k, i - k));
    if (i >= text.size() || text[i] == ';') {
      ++i;
      continue;  // a piece without "="
    }
    ++i;  // "="
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::string value;
    if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
      const char q = text[i++];
      while (i < text.size()) {
        if (text[i] == q) {
          if (i + 1 < text.size() && text[i + 1] == q) {
            value += q;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        const size_t n = sjis::CharLen(text, i);
        value.append(text, i, n);
        i += n;
      }
      while (i < text.size() && text[i] != ';') ++i;
    } else if (i < text.size() && text[i] == '{') {
      const size_t v = i;
      while (i < text.size() && text[i] != '}') i += sjis::CharLen(text, i);
      if (i < text.size()) ++i;
      value.assign(text, v, i - v);
      while (i < text.size() && text[i] != ';') ++i;
    } else {
      const size_t v = i;
      while (i < text.size() && text[i] != ';') i += sjis::CharLen(text, i);
      value.assign(TrimBlanks(text.substr(v, i - v)));
    }
    if (i < text.size()) ++i;  // ";"
    if (!key.empty()) items.push_back({std::string(key), std::move(value)});
  }
  return items;
}

std::string ConnValue(const std::vector<TConnItem>& items, std::string_view key) {
  for (const TConnItem& it : items)
    if (EqualFold(it.key, key)) return it.value;
  return {};
}

bool HasConnKey(const std::vector<TConnItem>& items, std::string_view key) {
  return std::any_of(items.begin(), items.end(), [&](const TConnItem& it) { return EqualFold(it.key, key); });
}

std::string JoinConnectionString(const std::vector<TConnItem>& items) {
  std::string out;
  for (const TConnItem& it : items) {
    out += it.key;
    out += '=';
    const bool braced = !it.value.empty() && it.value.front() == '{';
    if (!braced && it.value.find_first_of(";{}") != std::string::npos) {
      out += '{';
      out += it.value;
      out += '}';
    } else {
      out += it.value;
    }
    out += ';';
  }
  return out;
}

std::string ScrubPasswords(std::string_view message, const std::vector<std::string>& secrets) {
  std::string s(message);
  // the values of the password keys
  for (std::string_view key : {std::string_view("password="), std::string_view("pwd=")}) {
    for (size_t i = 0; i + key.size() <= s.size();) {
      bool at = true;
      for (size_t j = 0; j < key.size() && at; ++j) at = AsciiLower(s[i + j]) == key[j];
      if (!at || (i > 0 && std::isalnum(static_cast<unsigned char>(s[i - 1])))) {
        i += sjis::CharLen(s, i);
        continue;
      }
      const size_t v = i + key.size();
      size_t e = v;
      if (e < s.size() && s[e] == '{') {
        while (e < s.size() && s[e] != '}') e += sjis::CharLen(s, e);
        if (e < s.size()) ++e;
      } else {
        while (e < s.size() && s[e] != ';' && s[e] != '\r' && s[e] != '\n' && s[e] != '"' && s[e] != '\'')
          e += sjis::CharLen(s, e);
      }
      s.replace(v, e - v, "****");
      i = v + 4;
    }
  }
  // the user information of URLs: scheme://user:password@host
  for (size_t i = 0; (i = s.find("://", i)) != std::string::npos;) {
    const size_t start = i + 3;
    size_t e = start;
    while (e < s.size() && s[e] != '@' && s[e] != '/' && s[e] != ' ' && s[e] != '\r' && s[e] != '\n') ++e;
    if (e < s.size() && s[e] == '@') {
      const size_t colon = s.find(':', start);
      if (colon != std::string::npos && colon < e) s.replace(colon + 1, e - colon - 1, "****");
    }
    i = start;
  }
  for (const std::string& secret : secrets) {
    if (secret.empty() || secret == "****") continue;
    for (size_t i = 0; (i = s.find(secret, i)) != std::string::npos;) {
      s.replace(i, secret.size(), "****");
      i += 4;
    }
  }
  return s;
}

}  // namespace tama::support
