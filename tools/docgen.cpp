// tamakazu-docgen: writes the reference of every command word and system word
// (docs/reference, Markdown, UTF-8) from the registration tables and the
// description files compiled into the run-time.
//
//   tamakazu-docgen DIR           write DIR/README.md and DIR/FAMILY.md
//   tamakazu-docgen --check DIR   compare instead; status 1 when a file differs
//
// Either way, a word without a description (or any other fault of the
// description files) is reported and gives status 1.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "commands/word_docs.h"
#include "sjis/convert.h"

namespace {

using namespace tama;

// Pages and fault messages are assembled as Shift-JIS and converted to UTF-8 only once they are
// finished.
std::string U8(const std::string& sjis) { return sjis::SjisToUtf8(sjis); }

// Counts aliases too: two entries with one and three names give 4.
size_t NameCount(const TWordDocFamily& f) {
  size_t n = 0;
  for (const TWordDoc* d : f.entries) n += d->names.size();
  return n;
}

// The contents line puts "・" before every entry but the first. Each anchor is the word's name,
// which the index links to as well.
std::string FamilyPage(const TWordDocFamily& f) {
  std::string out = "# " + f.title + "\n\n";
  out += "<!-- tamakazu-docgen が作ったファイルです。説明は src/commands/*.desc と src/engine/system_words.desc を直してください。 -->\n\n";
  if (!f.intro.empty()) out += f.intro + "\n\n";
  out += "[リファレンスの目次へ](README.md)\n\n";
  for (size_t i = 0; i < f.entries.size(); ++i) {
    if (i) out += "・";
    out += "[" + f.entries[i]->name + "](#" + f.entries[i]->name + ")";
  }
  out += "\n";
  for (const TWordDoc* d : f.entries) out += "\n---\n\n" + WordDocMarkdown(*d);
  return U8(out);
}

// One table row per family gives its number of entries and its number of names. The total sentence
// leaves out the system_words family, so it counts commands only.
std::string IndexPage() {
  std::string out =
      "# 命令とシステム語のリファレンス\n\n"
      "<!-- tamakazu-docgen が作ったファイルです。 -->\n\n"
      "たまかずの命令（コマンド語）とシステム語をすべて、分類ごとに載せています。"
      "言葉の使い方の基本は[入門](../guide.md)を読んでください。\n\n"
      "## 見方\n\n"
      "- **書き方** は、命令に渡す値を A、B、C… で表し、そのすぐ後ろに付ける助詞を示します。"
      "`Aの、Bを、Cに、置換` なら「置換」は三つの値を取り、一つ目には「の」、二つ目には「を」、"
      "三つ目には「に」を付けます。値と助詞の後ろには空白か「、」が要ります。\n"
      "- 「を」の代わりに「と」「の」、「と」「の」の代わりに「を」、「に」と「へ」は互いに代わりに使えます。\n"
      "- 最初の値を省くと、その代わりに「それ」が使われます。命令の結果は「それ」に入ります。\n"
      "- `LEN(A)` のように助詞のない書き方は、命令名のすぐ後ろに ( ) で値を並べる関数の形で使います。"
      "どの命令も `置換(A,B,C)` のように関数の形で呼べます。\n"
      "- 例はすべて `make test` で `--headless -security low` で実行され、出力が本文のとおりか確かめられています"
      "（ふつうの実行では、プログラムのフォルダの外やレジストリへ書く前に確認が出ます）。\n\n"
      "## 分類\n\n"
      "| 分類 | 命令・単語 | 名前の数 |\n|---|---|---|\n";
  size_t total = 0, commands = 0;
  for (const TWordDocFamily& f : AllWordDocFamilies()) {
    out += "| [" + f.title + "](" + f.family + ".md) | " + std::to_string(f.entries.size()) + " | " +
           std::to_string(NameCount(f)) + " |\n";
    if (f.family != "system_words") {
      total += NameCount(f);
      commands += f.entries.size();
    }
  }
  out += "\n命令は " + std::to_string(commands) + " 個（別名を含めて " + std::to_string(total) + " 語）です。\n";
  for (const TWordDocFamily& f : AllWordDocFamilies()) {
    out += "\n## [" + f.title + "](" + f.family + ".md)\n\n";
    for (const TWordDoc* d : f.entries) {
      out += "- [" + d->name + "](" + f.family + ".md#" + d->name + ")";
      // The names from index 1 on are the aliases, listed after the linked name.
      for (size_t i = 1; i < d->names.size(); ++i) out += "／" + d->names[i].first;
      out += " — " + d->summary + "\n";
    }
  }
  return U8(out);
}

// ok only says whether opening the file succeeded; main treats a failure as a missing page.
std::string ReadFile(const std::filesystem::path& p, bool& ok) {
  std::ifstream in(p, std::ios::binary);
  ok = bool(in);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Writes to a sibling ".tmp" first and then renames it, so a failed write never truncates the
// existing page. The inner block closes the stream before the rename.
bool WriteFile(const std::filesystem::path& p, const std::string& text) {
  const std::filesystem::path tmp = p.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, p, ec);
  return !ec;
}

}  // namespace

// Any argument other than --check is taken as the directory, and the last one wins.
int main(int argc, char** argv) {
  bool check = false;
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--check") check = true;
    else dir = a;
  }
  if (dir.empty()) {
    std::cerr << "usage: tamakazu-docgen [--check] DIR\n";
    return 2;
  }
  int status = 0;
  // Faults in the description files set status 1, but the pages are still written or compared.
  for (const std::string& f : WordDocFaults()) {
    std::cerr << "tamakazu-docgen: " << U8(f) << "\n";
    status = 1;
  }
  // A map keyed by file name, so pages are written and checked in name order, and check mode can
  // look up stray files by name.
  std::map<std::string, std::string> pages;
  pages["README.md"] = IndexPage();
  for (const TWordDocFamily& f : AllWordDocFamilies()) pages[f.family + ".md"] = FamilyPage(f);

  namespace fs = std::filesystem;
  // Write mode stops with status 1 at the first page it cannot write. Otherwise it returns only
  // the fault status.
  if (!check) {
    fs::create_directories(dir);
    for (const auto& [name, text] : pages)
      if (!WriteFile(fs::path(dir) / name, text)) {
        std::cerr << "tamakazu-docgen: cannot write " << (fs::path(dir) / name).string() << "\n";
        return 1;
      }
    return status;
  }
  // Check mode reports every missing or differing page instead of stopping at the first.
  for (const auto& [name, text] : pages) {
    bool ok = false;
    std::string have = ReadFile(fs::path(dir) / name, ok);
    if (!ok) {
      std::cerr << dir << "/" << name << ": missing (run make docs)\n";
      status = 1;
    } else if (have != text) {
      std::cerr << dir << "/" << name << ": out of date (run make docs)\n";
      status = 1;
    }
  }
  std::error_code ec;
  // With the error_code overload, a directory that cannot be read gives no entries instead of
  // throwing. Any .md file the generator would not make is reported.
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().extension() == ".md" && !pages.count(e.path().filename().string())) {
      std::cerr << e.path().string() << ": not made by the generator\n";
      status = 1;
    }
  return status;
}
