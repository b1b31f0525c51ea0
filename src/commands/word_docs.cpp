// The descriptions of the command and system words: the compiled-in files
// parsed once into entries, joined with the names and patterns of the
// registration tables, and rendered as the reference shows them.
#include "commands/word_docs.h"

#include <map>
#include <string>
#include <unordered_map>

#include "commands/families.h"
#include "commands/word_docs_data.h"
#include "engine/system_words.h"
#include "words/hash.h"

namespace tama {

namespace {

// This is the family name of the system words' file. It is also the family of their entries and
// the last family listed, and BuildStore accepts a file of this name as known.
constexpr char kSystemFamily[] = "system_words";

// One field of an entry as the file writes it.
struct TField {
  // This is the field name as written before the colon. The text member selects which TWordDoc
  // string receives the value.
  const char* key;
  std::string TWordDoc::*text;
};

// A table rather than a chain of comparisons: the parser and the faults it
// reports read the same list.
const TField kFields[] = {
    {"要約", &TWordDoc::summary}, {"説明", &TWordDoc::body},     {"戻り値", &TWordDoc::result},
    {"エラー", &TWordDoc::errors}, {"例", &TWordDoc::example},    {"入力", &TWordDoc::input},
    {"出力", &TWordDoc::output},   {"エラー出力", &TWordDoc::errorOutput},
    {"実行しない", &TWordDoc::noRun},
};

struct TParsedEntry {
  TWordDoc doc;
  // The line number of the entry's "== " header, used by faults about duplicate or unclaimed
  // entries.
  int line = 0;
};

struct TParsedFile {
  // title and intro are filled only from fields written before the first entry.
  std::string family, title, intro;
  std::vector<TParsedEntry> entries;
};

// Strips trailing newlines and spaces but keeps tabs: "a\n\n " becomes "a".
void TrimTrailingLines(std::string& s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
}

// Trims only spaces and tabs, at both ends.
std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

// Parses one file; faults go to `faults`.
TParsedFile ParseFile(const TWordDocSource& src, std::vector<std::string>& faults) {
  TParsedFile file;
  file.family = src.family;
  std::string_view text = src.text;
  std::string* field = nullptr;  // the field that continuation lines extend
  TParsedEntry* entry = nullptr;
  // Counted from 1 and incremented before each line is handled, so the numbers in faults are the
  // file's own line numbers.
  int lineNo = 0;
  auto fault = [&](const std::string& what) {
    faults.push_back(file.family + ".desc:" + std::to_string(lineNo) + ": " + what);
  };
  size_t pos = 0;
  while (pos < text.size()) {
    // A last line with no newline is still read: end becomes the text size, pos moves past it, and
    // the loop stops.
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A blank line ends the current field, so a tab line after it is reported as outside any
    // field.
    if (line.empty()) {
      field = nullptr;
      continue;
    }
    if (line[0] == '#') continue;
    if (line[0] == '\t') {
      if (!field) {
        fault("欄の外の行です。");
        continue;
      }
      // Tab lines that hold only a tab are dropped while the field is still empty; later lines
      // join with newlines. Lines "\ta", "\t", "\tb" give "a\n\nb".
      if (!field->empty() || line.size() > 1) {
        if (!field->empty()) *field += '\n';
        *field += line.substr(1);
      }
      continue;
    }
    // field is cleared here as well because emplace_back can move earlier entries, and a pointer
    // into one of them would dangle. Tab lines directly under a header are faults.
    if (line.substr(0, 3) == "== ") {
      file.entries.emplace_back();
      entry = &file.entries.back();
      entry->doc.name = Trim(line.substr(3));
      entry->doc.family = file.family;
      entry->line = lineNo;
      field = nullptr;
      continue;
    }
    // The line splits at its first colon, so a value may contain colons. The key is not trimmed,
    // so "要約 :" is an unknown key.
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      fault("欄の名前がありません。");
      field = nullptr;
      continue;
    }
    std::string key(line.substr(0, colon));
    std::string_view value = line.substr(colon + 1);
    // Only one space after the colon is dropped.
    if (!value.empty() && value[0] == ' ') value.remove_prefix(1);
    field = nullptr;
    // Before any entry, only 表題 and 前書き are accepted. Inside an entry, only kFields keys are
    // accepted, so 表題 there is unknown.
    if (!entry) {
      if (key == "表題") field = &file.title;
      else if (key == "前書き") field = &file.intro;
    } else {
      for (const TField& f : kFields)
        if (key == f.key) field = &(entry->doc.*f.text);
    }
    // field stays null here, so the tab lines that follow an unknown key are reported too.
    if (!field) {
      fault("知らない欄\"" + key + "\"です。");
      continue;
    }
    // A repeated field is reported, and the later value still replaces the earlier one.
    if (!field->empty()) fault("欄\"" + key + "\"が二度あります。");
    *field = std::string(value);
  }
  // All entry texts and the intro are trimmed at the end; the title is not.
  for (TParsedEntry& e : file.entries)
    for (const TField& f : kFields) TrimTrailingLines(e.doc.*f.text);
  TrimTrailingLines(file.intro);
  return file;
}

struct TStore {
  // families holds pointers into docs, so docs must not grow once families are built. index maps
  // names to positions in docs.
  std::vector<TWordDoc> docs;
  std::vector<TWordDocFamily> families;
  std::unordered_map<std::string, size_t> index;  // every name, as written and folded
  std::vector<std::string> faults;
};

// Only entries that were found are checked. An output without an example is a fault because the
// output is shown only under an example.
void CheckRequired(const TWordDoc& d, std::vector<std::string>& faults) {
  if (d.summary.empty()) faults.push_back(d.family + ": \"" + d.name + "\"に要約がありません。");
  if (d.body.empty()) faults.push_back(d.family + ": \"" + d.name + "\"に説明がありません。");
  if (d.summary.find('\n') != std::string::npos)
    faults.push_back(d.family + ": \"" + d.name + "\"の要約は一行にしてください。");
  if (!d.output.empty() && d.example.empty())
    faults.push_back(d.family + ": \"" + d.name + "\"に出力があって例がありません。");
}

TStore BuildStore(std::span<const TWordDocSource> sources) {
  TStore s;
  std::map<std::string, TParsedFile> files;
  for (const TWordDocSource& src : sources) {
    TParsedFile f = ParseFile(src, s.faults);
    // Sources are keyed by family, so a second source with the same family replaces the first; the
    // faults from both parses are kept.
    files[f.family] = std::move(f);
  }
  // The entries of each file are claimed by the table rows they name; what
  // is left over names no word.
  auto takeEntry = [&](TParsedFile* file, const std::vector<std::string>& names) -> TParsedEntry* {
    if (!file) return nullptr;
    TParsedEntry* found = nullptr;
    // Every entry is matched against every alias. The first match is claimed, and any other entry
    // matching is reported at its own header line. One entry matching two aliases is not a
    // duplicate.
    for (TParsedEntry& e : file->entries)
      for (const std::string& n : names)
        if (e.doc.name == n) {
          if (found && found != &e)
            s.faults.push_back(file->family + ".desc:" + std::to_string(e.line) + ": \"" + n +
                               "\"の説明が二つあります。");
          else
            found = &e;
        }
    return found;
  };
  std::map<std::string, std::vector<bool>> used;  // per file: entries taken
  auto markUsed = [&](TParsedFile* file, TParsedEntry* e) {
    auto& u = used[file->family];
    // Resized on each call because the map creates an empty vector. The index comes from the
    // entry's offset in the entries array.
    u.resize(file->entries.size());
    u[static_cast<size_t>(e - file->entries.data())] = true;
  };
  std::vector<std::pair<std::string, std::vector<size_t>>> order;  // family -> doc indexes
  for (const TCommandFamily& fam : AllCommandFamilies()) {
    auto it = files.find(fam.family);
    TParsedFile* file = it == files.end() ? nullptr : &it->second;
    order.emplace_back(fam.family, std::vector<size_t>{});
    // Ids already handled are skipped, so there is one doc per id at the position of its first
    // row. Rows A (id 5), B (id 7), C (id 5) give the docs A (names A, C) and B.
    std::vector<int> seen;
    for (size_t i = 0; i < fam.count; ++i) {
      const int id = fam.defs[i].id;
      bool dup = false;
      for (int x : seen) dup = dup || x == id;
      if (dup) continue;
      seen.push_back(id);
      TWordDoc doc;
      doc.kind = TWordDocKind::kCommand;
      doc.family = fam.family;
      std::vector<std::string> names;
      // The scan starts at i, so names keep table order with the first row first, the name
      // messages use.
      for (size_t j = i; j < fam.count; ++j)
        if (fam.defs[j].id == id) {
          doc.names.emplace_back(fam.defs[j].name, fam.defs[j].pattern);
          names.emplace_back(fam.defs[j].name);
        }
      TParsedEntry* e = takeEntry(file, names);
      // With no entry, the doc still exists under its first name with empty texts, so the family's
      // listing stays complete.
      if (!e) {
        s.faults.push_back(std::string(fam.family) + ": 命令\"" + names.front() + "\"に説明がありません。");
        doc.name = names.front();
      } else {
        markUsed(file, e);
        // The copy from the entry overwrites the whole doc, so names and kind are saved and put
        // back. The family comes from the entry, which ParseFile set to this file's family.
        std::vector<std::pair<std::string, std::string>> keep = std::move(doc.names);
        doc = e->doc;
        doc.kind = TWordDocKind::kCommand;
        doc.names = std::move(keep);
        CheckRequired(doc, s.faults);
      }
      order.back().second.push_back(s.docs.size());
      s.docs.push_back(std::move(doc));
    }
  }
  {
    auto it = files.find(kSystemFamily);
    TParsedFile* file = it == files.end() ? nullptr : &it->second;
    order.emplace_back(kSystemFamily, std::vector<size_t>{});
    // Each system word is looked up by its single name. Kind, family, names and the table's
    // readOnly, computed and initial values are set after either branch.
    for (const TSystemWordDef& w : SystemWordDefs()) {
      TWordDoc doc;
      TParsedEntry* e = takeEntry(file, {w.name});
      if (!e) {
        s.faults.push_back(std::string(kSystemFamily) + ": システム語\"" + w.name + "\"に説明がありません。");
        doc.name = w.name;
      } else {
        markUsed(file, e);
        doc = e->doc;
        CheckRequired(doc, s.faults);
      }
      doc.kind = TWordDocKind::kSystemWord;
      doc.family = kSystemFamily;
      doc.names = {{w.name, ""}};
      doc.readOnly = w.readOnly;
      doc.computed = w.computed != TComputed::kNone;
      doc.initial = w.initial;
      order.back().second.push_back(s.docs.size());
      s.docs.push_back(std::move(doc));
    }
  }
  for (auto& [family, file] : files) {
    // Copied, not referenced: a file with no claimed entry gets a vector that resize fills with
    // false, so every one of its entries is reported.
    auto u = used[family];
    u.resize(file.entries.size());
    // A file is known if its family is the system words' family or any command family.
    bool known = family == kSystemFamily;
    for (const TCommandFamily& fam : AllCommandFamilies()) known = known || family == fam.family;
    if (!known) s.faults.push_back(family + ".desc: この名前の命令の分類はありません。");
    for (size_t i = 0; i < file.entries.size(); ++i)
      if (!u[i])
        s.faults.push_back(family + ".desc:" + std::to_string(file.entries[i].line) + ": \"" +
                           file.entries[i].doc.name + "\"はこの分類の単語ではありません。");
  }
  // The order is command families in registration order, then the system words. A family with no
  // file gets an empty title, which is reported.
  for (auto& [family, idx] : order) {
    TWordDocFamily f;
    f.family = family;
    if (auto it = files.find(family); it != files.end()) {
      f.title = it->second.title;
      f.intro = it->second.intro;
    }
    if (f.title.empty()) s.faults.push_back(family + ".desc: 表題がありません。");
    // Pointers are taken only here, after docs has stopped growing, since push_back could move the
    // entries.
    for (size_t i : idx) f.entries.push_back(&s.docs[i]);
    s.families.push_back(std::move(f));
  }
  for (size_t i = 0; i < s.docs.size(); ++i)
    for (const auto& [name, pattern] : s.docs[i].names) {
      // emplace keeps the first doc that claims a name. The folded form is filed for commands
      // only.
      s.index.emplace(name, i);
      if (s.docs[i].kind == TWordDocKind::kCommand) s.index.emplace(FoldOkurigana(name), i);
    }
  return s;
}

// Read-only once built: the same for every run of the process.
const TStore& Store() {
  // Built on first call through a function-local static, initialised once even across threads.
  // Faults are kept for WordDocFaults and never raised.
  static const TStore store = [] {
    std::vector<TWordDocSource> sources;
    for (size_t i = 0; i < word_docs_data::kSourceCount; ++i)
      sources.push_back({word_docs_data::kSources[i].family, word_docs_data::kSources[i].text});
    return BuildStore(sources);
  }();
  return store;
}

// Splits on commas, trims each slot and drops a leading '?': "?の, ?を" gives {"の","を"}, "?,?" gives
// {"",""}, and a blank pattern gives none.
std::vector<std::string> Slots(std::string_view pattern) {
  std::vector<std::string> slots;
  if (Trim(pattern).empty()) return slots;
  size_t pos = 0;
  while (true) {
    size_t comma = pattern.find(',', pos);
    std::string slot = Trim(pattern.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos));
    if (!slot.empty() && slot[0] == '?') slot.erase(0, 1);
    slots.push_back(slot);
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }
  return slots;
}

void AppendBlock(std::string& out, const char* info, const std::string& text) {
  // Writes a fenced block whose info string tells the kind of content, followed by a blank line.
  out += "```";
  out += info;
  out += '\n';
  out += text;
  out += "\n```\n\n";
}

}  // namespace

std::span<const TWordDoc> AllWordDocs() { return Store().docs; }

std::span<const TWordDocFamily> AllWordDocFamilies() { return Store().families; }

const TWordDoc* FindWordDoc(std::string_view name) {
  const TStore& s = Store();
  // Exact lookup on the name as passed; folding is not applied here, only in the index.
  auto it = s.index.find(std::string(name));
  return it == s.index.end() ? nullptr : &s.docs[it->second];
}

std::span<const std::string> WordDocFaults() { return Store().faults; }

std::vector<std::string> WordDocFaultsOf(std::span<const TWordDocSource> sources) {
  // Builds a fresh store each call and keeps only its faults; the cached store is untouched.
  return BuildStore(sources).faults;
}

std::string WordDocUsage(std::string_view name, std::string_view pattern) {
  const std::vector<std::string> slots = Slots(pattern);
  // bare holds only when there is at least one slot and every slot is empty.
  bool bare = !slots.empty();
  for (const std::string& p : slots) bare = bare && p.empty();
  std::string out;
  if (bare) {
    out = std::string(name) + "(";
    for (size_t i = 0; i < slots.size(); ++i) {
      if (i) out += ',';
      out += static_cast<char>('A' + i);
    }
    return out + ")";
  }
  // Each slot gets a letter, its particle and "、", then the name: "?を" with name N gives "Aを、N".
  for (size_t i = 0; i < slots.size(); ++i) {
    out += static_cast<char>('A' + i);
    out += slots[i];
    out += "、";
  }
  return out + std::string(name);
}

std::string WordDocMarkdown(const TWordDoc& d) {
  // Each section ends in a blank line. The loop before the return removes repeated final newlines,
  // so the text ends with a single newline.
  std::string out = "### " + d.name + "\n\n";
  if (d.kind == TWordDocKind::kCommand) {
    out += "書き方: ";
    for (size_t i = 0; i < d.names.size(); ++i) {
      if (i) out += "　";
      out += "`" + WordDocUsage(d.names[i].first, d.names[i].second) + "`";
    }
    out += "\n";
    if (d.names.size() > 1) {
      out += "\n別名: ";
      for (size_t i = 1; i < d.names.size(); ++i) {
        if (i > 1) out += "、";
        out += d.names[i].first;
      }
      out += "\n";
    }
  } else {
    // For system words, computed takes precedence over initial; an empty initial is shown as 空.
    out += d.readOnly ? "読取専用" : "代入できる";
    out += "。初期値: ";
    if (d.computed) out += "起動時に決まる";
    else if (d.initial.empty()) out += "空";
    else out += "`" + d.initial + "`";
    out += "\n";
  }
  out += "\n**" + d.summary + "**\n\n";
  out += d.body + "\n\n";
  if (!d.result.empty()) out += "戻り値: " + d.result + "\n\n";
  if (!d.errors.empty()) out += "エラー: " + d.errors + "\n\n";
  if (!d.example.empty()) {
    out += "例:\n\n";
    // A non-empty noRun marks the block "tmk norun" and replaces the output section with its
    // reason. Otherwise the output block is written even when the output is empty.
    AppendBlock(out, d.noRun.empty() ? "tmk" : "tmk norun", d.example);
    if (!d.input.empty()) {
      out += "入力:\n\n";
      AppendBlock(out, "input", d.input);
    }
    if (!d.noRun.empty()) {
      out += "（この例は文書のテストでは実行しません: " + d.noRun + "）\n\n";
    } else {
      out += "出力:\n\n";
      AppendBlock(out, "output", d.output);
      if (!d.errorOutput.empty()) {
        out += "標準エラー出力:\n\n";
        AppendBlock(out, "stderr", d.errorOutput);
      }
    }
  }
  while (out.size() > 1 && out[out.size() - 1] == '\n' && out[out.size() - 2] == '\n') out.pop_back();
  return out;
}

}  // namespace tama
