// The language server. Messages are JSON-RPC with a Content-Length header
// (Language Server Protocol); the editor sends a document's whole text on
// every change. Each text is read by the check (lang/check.h) the way the
// command line's --check reads a file, and what it found answers every
// request: the warnings are published as diagnostics, the labels, objects and
// variables it collected feed completion, definition and the document's
// symbols, the command tables and their descriptions feed completion and
// hover. Positions are lines and UTF-16 code units as the protocol counts
// them; the check counts characters, one per code point.
#include "lang/lsp.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/word_docs.h"
#include "frontend/normalize.h"
#include "frontend/scanner.h"
#include "gui/model.h"
#include "gui/properties.h"
#include "lang/check.h"
#include "lang/vocabulary.h"
#include "sjis/convert.h"
#include "sjis/sjis.h"
#include "support/json.h"
#include "support/textops.h"
#include "words/hash.h"

namespace tama::lang {

namespace {

using json::TValue;

constexpr size_t kMaxHeader = 8192;               // bytes of one message's header
constexpr size_t kMaxBody = size_t{64} << 20;     // bytes of one message
constexpr size_t kMaxDocuments = 256;             // documents held open at once

// ---- the channel ----

class TChannel {
 public:
  TChannel(int in, int out) : in_(in), out_(out) {}

  // The next message's body; false at the end of the input or on a message
  // that breaks the framing (the server then stops).
  bool Read(std::string& body) {
    // Read parses the header first, then takes the body from the same buffer, so bytes that follow
    // the body stay buffered for the next call.
    size_t length = 0;
    bool haveLength = false;
    std::string line;
    // headerBytes spans every header line of one message, so kMaxHeader caps the whole header, not
    // one line.
    for (size_t headerBytes = 0;;) {
      if (!ReadLine(line, headerBytes)) return false;
      if (line.empty()) break;
      const size_t colon = line.find(':');
      // A header line without a colon is skipped rather than rejected.
      if (colon == std::string::npos) continue;
      std::string name = line.substr(0, colon);
      // Header names are compared without regard to case, so "Content-Length" and "content-length"
      // both match.
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (name != "content-length") continue;
      const std::string value = line.substr(colon + 1);
      char* end = nullptr;
      // strtoull skips leading blanks, so "Content-Length: 42" yields 42, and text after the
      // digits is ignored. A later Content-Length line overrides an earlier one.
      const unsigned long long n = std::strtoull(value.c_str(), &end, 10);
      // A value without digits fails. An overflowing value comes back as the largest unsigned long
      // long, which exceeds kMaxBody and fails too.
      if (end == value.c_str() || n > kMaxBody) return false;
      length = static_cast<size_t>(n);
      haveLength = true;
    }
    // Without a length the body cannot be delimited, so the framing is lost and the server stops.
    if (!haveLength) return false;
    body.clear();
    while (body.size() < length) {
      if (pos_ == buf_.size() && !Fill()) return false;
      // take is capped at the bytes still missing. With length 10 and 25 unread bytes buffered, 10
      // are taken and 15 stay for the next message.
      const size_t take = std::min(length - body.size(), buf_.size() - pos_);
      body.append(buf_, pos_, take);
      pos_ += take;
    }
    return true;
  }

  // The header counts the body's bytes, not its characters. write may be partial, so the loop
  // resumes at done until everything is out, retrying on EINTR.
  void Write(const TValue& message) {
    const std::string body = message.Dump();
    const std::string all = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    for (size_t done = 0; done < all.size();) {
      const ssize_t n = ::write(out_, all.data() + done, all.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;  // the client is gone; reading will end the server
      done += static_cast<size_t>(n);
    }
  }

 private:
  // The consumed prefix is dropped before appending, so the buffer holds only unread bytes and
  // does not grow over a session. It returns false at end of input or on a read error other than
  // EINTR.
  bool Fill() {
    if (pos_ > 0) {
      buf_.erase(0, pos_);
      pos_ = 0;
    }
    char chunk[65536];
    for (;;) {
      const ssize_t n = ::read(in_, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      buf_.append(chunk, static_cast<size_t>(n));
      return true;
    }
  }

  // One header line without its CR LF.
  bool ReadLine(std::string& line, size_t& headerBytes) {
    line.clear();
    for (;;) {
      // The byte is counted before the newline test, so the CR LF of each line and the empty
      // closing line all count toward kMaxHeader.
      if (pos_ == buf_.size() && !Fill()) return false;
      const char c = buf_[pos_++];
      if (++headerBytes > kMaxHeader) return false;
      if (c == '\n') {
        // Only a CR directly before the LF is removed; a CR elsewhere stays in the line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
      }
      line += c;
    }
  }

  int in_, out_;
  std::string buf_;
  size_t pos_ = 0;
};

// ---- texts and positions ----

std::vector<std::string_view> SplitLines(std::string_view text) {
  // CR, LF and CR LF each end one line. The views point into text, so text must outlive them and
  // must not change. The last line is always pushed: "a\n" gives "a" and "".
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(text.substr(start, i - start));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  lines.push_back(text.substr(start));
  return lines;
}

// A byte in 0x80–0xBF, a continuation byte where a lead byte is expected, counts as length 1, so
// every walk over a line still advances.
size_t Utf8Length(unsigned char c) { return c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1; }

// UTF-16 units of the first `chars` code points of a UTF-8 line.
int Utf16Units(std::string_view line, int chars) {
  int units = 0;
  // A four-byte sequence is a code point outside the basic plane and takes a surrogate pair. For
  // "aあ😀" with chars 3 this gives 1+1+2 = 4 units. A count beyond the line stops at its end.
  for (size_t i = 0; i < line.size() && chars > 0; --chars) {
    const size_t n = Utf8Length(static_cast<unsigned char>(line[i]));
    units += n == 4 ? 2 : 1;
    i += n;
  }
  return units;
}

// The code points a UTF-16 offset covers in a UTF-8 line.
int CodePoints(std::string_view line, int units) {
  int chars = 0;
  // An offset inside a surrogate pair counts that code point: for "😀a" with units 1, units drops
  // to -1 after the first step and the result is 1.
  for (size_t i = 0; i < line.size() && units > 0; ++chars) {
    const size_t n = Utf8Length(static_cast<unsigned char>(line[i]));
    units -= n == 4 ? 2 : 1;
    i += n;
  }
  return chars;
}

// The path of a file: URI; empty for any other scheme.
std::string PathOfUri(std::string_view uri) {
  if (uri.substr(0, 7) != "file://") return {};
  std::string_view rest = uri.substr(7);
  if (!rest.empty() && rest[0] != '/') {
    const size_t slash = rest.find('/');  // a host name
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  }
  return textops::PercentDecode(rest);
}

std::string UriOfPath(const std::string& path) {
  std::string abs = path;
  // A relative path is made absolute against the current directory; if getcwd fails the relative
  // path is used as it is.
  if (!abs.empty() && abs[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) abs = std::string(cwd) + "/" + abs;
  }
  return "file://" + textops::PercentEncode(abs, "/-_.~");
}

// line and character are 0-based; character is in UTF-16 units.
TValue Position(int line, int character) {
  TValue p = TValue::Object();
  p.Set("line", line);
  p.Set("character", character);
  return p;
}

TValue Range(int line, int from, int to) {
  TValue r = TValue::Object();
  r.Set("start", Position(line, from));
  r.Set("end", Position(line, to));
  return r;
}

// Every string sent to the client goes through here, since the check's names and messages and this
// file's literals are Shift-JIS.
std::string U(std::string_view sjis) { return sjis::SjisToUtf8(sjis); }

// Whether a character (Shift-JIS) ends a word where the user wrote it: a
// blank or a delimiter once folded (、。「」（） and their half-width forms).
bool EndsWord(std::string_view ch) {
  // An empty character, as past the end of a line, counts as a word end. Only a character that
  // folds to a single byte can end a word.
  if (ch.empty()) return true;
  const std::string_view f = frontend::FoldChar(ch);
  return f.size() == 1 && (sjis::IsBlank(f[0]) || sjis::IsDelimiter(f[0]) || f[0] == '\r' || f[0] == '\n');
}

const char* KindName(TWarningKind k) {
  switch (k) {
    case TWarningKind::kUnbalanced: return "unbalanced";
    case TWarningKind::kSyntax: return "syntax";
    case TWarningKind::kIgnoredRest: return "ignored-rest";
    case TWarningKind::kSurplus: return "surplus-items";
    case TWarningKind::kBinding: return "binding";
    case TWarningKind::kLabelAsValue: return "label-as-value";
    case TWarningKind::kNoBlankAfterNo: return "no-blank-after-no";
    case TWarningKind::kNestedQuote: return "nested-quote";
    case TWarningKind::kUndefinedLabel: return "undefined-label";
    case TWarningKind::kLabelTwice: return "label-twice";
    case TWarningKind::kUnknownWord: return "unknown-word";
    case TWarningKind::kSystemWord: return "system-word";
    case TWarningKind::kUnencodable: return "not-shift-jis";
  }
  // Reached only for a value outside the enumeration.
  return "";
}

// ---- documents ----

struct TDocument {
  // files[0] of analysis is this document, read from text.
  std::string uri;
  std::string path;  // empty for a document that is no file
  std::string text;  // UTF-8, as the editor holds it
  // lines are views into text, so Update re-splits them whenever text is replaced.
  std::vector<std::string_view> lines;
  TAnalysis analysis;
};

class TServer {
 public:
  TServer(int in, int out) : channel_(in, out) {}

  int Run() {
    std::string body;
    // Each loop handles one message; a failed Read, meaning end of input or broken framing, ends
    // the loop with 1.
    while (channel_.Read(body)) {
      TValue message;
      std::string error;
      if (!json::Parse(body, message, error)) {
        // The id cannot be known from an unparsable body, so the error reply carries a null id.
        Reply(TValue(), TValue(), Error(-32700, "parse error: " + error));
        continue;
      }
      if (message.type() != TValue::kObject || !message.Has("method")) continue;  // a response to us
      const std::string method = message["method"].AsString();
      const TValue& params = message["params"];
      const bool request = message.Has("id");
      // exit is handled before the id check, so it works as a notification or as a request. It
      // yields 0 only after a shutdown request.
      if (method == "exit") return shutdown_ ? 0 : 1;
      if (!request) {
        Notification(method, params);
        continue;
      }
      const TValue& id = message["id"];
      // After shutdown requests get an error, but notifications are still processed.
      if (shutdown_) {
        Reply(id, TValue(), Error(-32600, "the server is shutting down"));
        continue;
      }
      Request(id, method, params);
    }
    return 1;
  }

 private:
  static TValue Error(int code, std::string message) {
    TValue e = TValue::Object();
    e.Set("code", code);
    e.Set("message", std::move(message));
    return e;
  }

  // A null error means success: the reply carries either result or error, never both.
  void Reply(const TValue& id, TValue result, TValue error = TValue()) {
    TValue r = TValue::Object();
    r.Set("jsonrpc", "2.0");
    r.Set("id", id);
    if (!error.IsNull())
      r.Set("error", std::move(error));
    else
      r.Set("result", std::move(result));
    channel_.Write(r);
  }

  void Notify(const char* method, TValue params) {
    TValue n = TValue::Object();
    n.Set("jsonrpc", "2.0");
    n.Set("method", method);
    n.Set("params", std::move(params));
    channel_.Write(n);
  }

  void Request(const TValue& id, const std::string& method, const TValue& params) {
    if (method == "initialize") {
      Reply(id, Capabilities());
    } else if (method == "shutdown") {
      shutdown_ = true;
      Reply(id, TValue());
    } else if (method == "textDocument/completion") {
      Reply(id, Completion(params));
    } else if (method == "textDocument/hover") {
      Reply(id, Hover(params));
    } else if (method == "textDocument/definition") {
      Reply(id, Definition(params));
    } else if (method == "textDocument/documentSymbol") {
      Reply(id, Symbols(params));
    } else {
      // -32601 is the JSON-RPC code for an unknown method.
      Reply(id, TValue(), Error(-32601, "unknown method " + method));
    }
  }

  void Notification(const std::string& method, const TValue& params) {
    // Every notification reads textDocument.uri; for one without it the uri is empty and Update
    // ignores it.
    const TValue& doc = params["textDocument"];
    const std::string uri = doc["uri"].AsString();
    if (method == "textDocument/didOpen") {
      Update(uri, doc["text"].AsString());
    } else if (method == "textDocument/didChange") {
      // An incremental change, one with a range, is ignored. Only a whole text, as the full sync
      // announced in Capabilities asks for, replaces the document.
      const auto& changes = params["contentChanges"].Items();
      // full synchronisation: the last change holds the whole text
      if (!changes.empty() && !changes.back().Has("range")) Update(uri, changes.back()["text"].AsString());
    } else if (method == "textDocument/didSave") {
      // included files may have changed: every open document is read again
      for (auto& [u, d] : documents_) Update(u, d.text);
    } else if (method == "textDocument/didClose") {
      // Empty diagnostics are published only for a document that was held, to clear what the
      // editor shows.
      if (documents_.erase(uri)) Publish(uri, TValue::Array());
    }
  }

  TValue Capabilities() {
    TValue sync = TValue::Object();
    sync.Set("openClose", true);
    // Full synchronisation is what the didChange handling relies on.
    sync.Set("change", 1);  // the whole text
    sync.Set("save", true);
    TValue triggers = TValue::Array();
    // (the texts of this file are Shift-JIS; the protocol's are UTF-8)
    triggers.Push(U("の"));
    triggers.Push(" ");
    triggers.Push(U("、"));
    TValue completion = TValue::Object();
    completion.Set("triggerCharacters", std::move(triggers));
    TValue caps = TValue::Object();
    caps.Set("textDocumentSync", std::move(sync));
    caps.Set("completionProvider", std::move(completion));
    caps.Set("hoverProvider", true);
    caps.Set("definitionProvider", true);
    caps.Set("documentSymbolProvider", true);
    TValue info = TValue::Object();
    info.Set("name", "tamakazu");
    info.Set("version", "0.1.0");
    TValue r = TValue::Object();
    r.Set("capabilities", std::move(caps));
    r.Set("serverInfo", std::move(info));
    return r;
  }

  // Included files: an open document's text, else the file.
  bool ReadInclude(const std::string& path, std::string& text) {
    // An open document's unsaved text wins over the disk. Paths match only as exact strings, and
    // the conversion is lossy.
    for (const auto& [uri, d] : documents_) {
      if (d.path == path) {
        text = sjis::Utf8ToSjisLossy(d.text);
        return true;
      }
    }
    return ReadIncludeFromDisk(path, text);
  }

  void Update(const std::string& uri, std::string text) {
    // The limit applies only to new URIs; documents already held keep updating.
    if (uri.empty()) return;
    if (!documents_.count(uri) && documents_.size() >= kMaxDocuments) return;
    // On didSave this runs while Notification iterates documents_. The key already exists, so no
    // node is inserted. text was passed by value, so the copy of d.text was made before it is
    // overwritten here.
    TDocument& d = documents_[uri];
    d.uri = uri;
    d.path = PathOfUri(uri);
    // text is stored before splitting, since lines must view the string the document keeps.
    d.text = std::move(text);
    d.lines = SplitLines(d.text);
    // A non-file URI has no path and is analysed under the URI itself. The reader captures this,
    // so included files see other open documents.
    d.analysis = AnalyzeUtf8(d.path.empty() ? uri : d.path, d.text,
                             [this](const std::string& p, std::string& t) { return ReadInclude(p, t); });
    Publish(uri, Diagnostics(d));
  }

  void Publish(const std::string& uri, TValue diagnostics) {
    TValue p = TValue::Object();
    p.Set("uri", uri);
    p.Set("diagnostics", std::move(diagnostics));
    Notify("textDocument/publishDiagnostics", std::move(p));
  }

  // The UTF-16 column of a place in a file of the analysis.
  int Column(const TDocument& d, size_t file, TPlace place) const {
    // For the document itself the check's columns count code points of the editor's UTF-8 text, so
    // its own lines are used.
    if (file == 0) {
      const size_t line = static_cast<size_t>(place.line - 1);
      return line < d.lines.size() ? Utf16Units(d.lines[line], place.col - 1) : 0;
    }
    const std::string_view line = d.analysis.files[file].Line(place.line);
    size_t i = 0;
    // In an included file a column counts Shift-JIS characters: the prefix up to col-1 characters
    // is converted to UTF-8, and all of it is measured.
    for (int c = 1; c < place.col && i < line.size(); ++c) i += sjis::CharLen(line, i);
    return Utf16Units(U(line.substr(0, i)), 1 << 30);
  }

  // The place a canonical range of a file covers, as an LSP range on one line.
  TValue RangeOf(const TDocument& d, size_t file, uint32_t at, uint32_t end) const {
    const TSourceFile& f = d.analysis.files[file];
    const TPlace from = f.PlaceOfCanonical(at);
    // end is exclusive, so the last character sits at end-1. An empty range (end <= at) is given
    // one character.
    TPlace to = end > at ? f.PlaceOfCanonical(end - 1) : from;
    // A range spanning lines is cut to its first character, since the result lies on one line.
    if (to.line != from.line) to = {from.line, from.col};
    ++to.col;
    return Range(from.line - 1, Column(d, file, from), Column(d, file, to));
  }

  TValue Diagnostics(const TDocument& d) {
    TValue list = TValue::Array();
    for (const TWarning& w : d.analysis.warnings) {
      // Only warnings of the document itself are published under its URI.
      if (w.file != 0) continue;  // reported with the included file itself
      // the range: the word that starts at the place
      const size_t line = static_cast<size_t>(w.place.line - 1);
      const std::string_view text = line < d.lines.size() ? d.lines[line] : std::string_view();
      const int from = Utf16Units(text, w.place.col - 1);
      int chars = w.place.col - 1;
      size_t i = 0;
      // i becomes the byte offset of the warning's character. For "abc def" with col 5, chars is 4
      // and i points at "d".
      for (int c = 0; c < chars && i < text.size(); ++c) i += Utf8Length(static_cast<unsigned char>(text[i]));
      int len = 0;
      while (i < text.size()) {
        const size_t n = Utf8Length(static_cast<unsigned char>(text[i]));
        // EndsWord works on Shift-JIS, so each UTF-8 character is converted before the test.
        const std::string ch = sjis::Utf8ToSjisLossy(text.substr(i, n));
        // The first character is always taken, even one that ends a word such as 「. The rest runs
        // until a word end: "def" gives len 3, range 4 to 7.
        if (len > 0 && EndsWord(ch)) break;
        ++len;
        i += n;
      }
      TValue diag = TValue::Object();
      // At least one character is covered, even when the place is at or past the line's end.
      diag.Set("range", Range(static_cast<int>(line), from, Utf16Units(text, chars + std::max(len, 1))));
      // Unbalanced text and characters without a Shift-JIS form are errors (severity 1); every
      // other kind is a warning (2).
      const bool error = w.kind == TWarningKind::kUnencodable || w.kind == TWarningKind::kUnbalanced;
      diag.Set("severity", error ? 1 : 2);
      diag.Set("source", "tamakazu");
      diag.Set("code", KindName(w.kind));
      diag.Set("message", U(w.message));
      list.Push(std::move(diag));
    }
    return list;
  }

  const TDocument* Document(const TValue& params) const {
    auto it = documents_.find(params["textDocument"]["uri"].AsString());
    // Null when the URI is not open; callers then answer with an empty result.
    return it == documents_.end() ? nullptr : &it->second;
  }

  // The line (Shift-JIS) and the character index (0-based) of a request's position.
  bool At(const TDocument& d, const TValue& params, std::string& line, size_t& chars) const {
    const int64_t l = params["position"]["line"].AsInt(-1);
    if (l < 0 || static_cast<size_t>(l) >= d.lines.size()) return false;
    const std::string_view text = d.lines[static_cast<size_t>(l)];
    // The protocol's UTF-16 offset becomes a code-point index.
    chars = static_cast<size_t>(CodePoints(text, static_cast<int>(params["position"]["character"].AsInt(0))));
    // one Shift-JIS character per code point (as the check reads it)
    line.clear();
    for (size_t i = 0; i < text.size();) {
      const size_t n = Utf8Length(static_cast<unsigned char>(text[i]));
      std::string ch;
      // A code point without a Shift-JIS form becomes 〓, so the k-th character of line stays the
      // k-th code point of the editor's line.
      if (!sjis::Utf8ToSjis(text.substr(i, n), ch) || ch.empty()) ch = "〓";
      line += ch;
      i += n;
    }
    return true;
  }

  // The word around a character of a line: its first and last characters.
  static bool WordAt(const std::string& line, size_t chars, size_t& begin, size_t& end, std::string& word) {
    // starts holds each character's byte offset plus a final one at the line's end. begin and end
    // are character indices, end exclusive.
    std::vector<size_t> starts;
    for (size_t i = 0; i < line.size(); i += sjis::CharLen(line, i)) starts.push_back(i);
    starts.push_back(line.size());
    auto ends = [&](size_t k) { return EndsWord(std::string_view(line).substr(starts[k], starts[k + 1] - starts[k])); };
    const size_t n = starts.size() - 1;
    size_t k = std::min(chars, n);
    // On a word end or at the line's end the word just before is used. In "abc def" with chars 3
    // (the blank) k becomes 2, giving begin 0, end 3, "abc". Between two word ends, or at the
    // start, there is no word.
    if (k == n || ends(k)) {
      if (k == 0 || ends(k - 1)) return false;
      --k;  // the cursor just after a word
    }
    begin = k;
    while (begin > 0 && !ends(begin - 1)) --begin;
    end = k + 1;
    while (end < n && !ends(end)) ++end;
    word = line.substr(starts[begin], starts[end] - starts[begin]);
    return true;
  }

  // ---- completion ----

  TValue Completion(const TValue& params) {
    TValue items = TValue::Array();
    const TDocument* d = Document(params);
    std::string line;
    size_t chars = 0;
    if (!d || !At(*d, params, line, chars)) return items;
    size_t cut = 0;
    // cut is the byte offset of the cursor's character in the Shift-JIS line.
    for (size_t c = 0; c < chars && cut < line.size(); ++c) cut += sjis::CharLen(line, cut);
    const std::string before = line.substr(0, cut);
    // After "Xの" with X an object, only properties and events are offered.
    if (const std::optional<int> kind = KindBeforeNo(*d, before)) {
      PropertyItems(*kind, items);
      return items;
    }
    const TVocabulary& v = TVocabulary::Get();
    for (const TCommandEntry& c : v.Commands()) {
      TValue item = TValue::Object();
      item.Set("label", U(c.def->name));
      item.Set("kind", 3);  // function
      item.Set("detail", U(std::string(*c.def->pattern ? c.def->pattern : "引数なし") + " (" + c.family + ")"));
      if (const TWordDoc* doc = FindWordDoc(c.def->name)) item.Set("documentation", U(doc->summary));
      items.Push(std::move(item));
    }
    for (const TSystemWordDef& s : v.SystemWords()) {
      TValue item = TValue::Object();
      item.Set("label", U(s.name));
      item.Set("kind", s.readOnly ? 21 : 6);  // constant, variable
      item.Set("detail", U(std::string("システム変数") + (s.readOnly ? "(読取専用)" : "")));
      if (const TWordDoc* doc = FindWordDoc(s.name))
        item.Set("documentation", U(doc->summary));
      else if (*s.typeText)
        item.Set("documentation", U(s.typeText));
      items.Push(std::move(item));
    }
    TValue main = TValue::Object();
    main.Set("label", U(kMainWindowWord));
    main.Set("kind", 7);
    main.Set("detail", U("フォーム(母艦)"));
    items.Push(std::move(main));
    // Symbols of every file are listed, included files too, and a name defined twice appears
    // twice.
    for (const TSymbol& s : d->analysis.symbols) {
      TValue item = TValue::Object();
      item.Set("label", U(s.name));
      switch (s.kind) {
        case TSymbolKind::kLabel:
          item.Set("kind", 2);
          item.Set("detail", U("ラベル"));
          break;
        case TSymbolKind::kObject:
          item.Set("kind", 7);
          item.Set("detail", U(std::string(s.objectKind >= 0 ? gui::KindWord(s.objectKind) : "") + "オブジェクト"));
          break;
        case TSymbolKind::kDictionary:
          item.Set("kind", 6);
          item.Set("detail", U("辞書"));
          break;
        default:
          item.Set("kind", 6);
          item.Set("detail", U("変数"));
          break;
      }
      items.Push(std::move(item));
    }
    return items;
  }

  // "Xの" (with blanks and a started word after it) before the cursor, X an
  // object: its kind.
  std::optional<int> KindBeforeNo(const TDocument& d, const std::string& before) const {
    // Each step walks back one character over starts.
    std::vector<size_t> starts;
    for (size_t i = 0; i < before.size(); i += sjis::CharLen(before, i)) starts.push_back(i);
    auto ch = [&](size_t k) {
      const size_t e = k + 1 < starts.size() ? starts[k + 1] : before.size();
      return std::string_view(before).substr(starts[k], e - starts[k]);
    };
    size_t k = starts.size();
    while (k > 0 && !EndsWord(ch(k - 1)) && ch(k - 1) != "の") --k;  // the word begun
    while (k > 0) {  // the blanks after の
      const std::string_view f = frontend::FoldChar(ch(k - 1));
      // Blanks, tabs and, after folding, commas between の and the typed word are skipped.
      if (f.size() == 1 && (f[0] == ' ' || f[0] == '\t' || f[0] == ',')) --k;
      else break;
    }
    if (k == 0 || ch(k - 1) != "の") return std::nullopt;
    const size_t no = k - 1;
    size_t b = no;
    while (b > 0 && !EndsWord(ch(b - 1))) --b;
    // Nothing before の, or a word end right before it, means no object name.
    if (b == no) return std::nullopt;
    const std::string object = before.substr(starts[b], starts[no] - starts[b]);
    if (object == kMainWindowWord) return gui::kForm;
    for (const TSymbol& s : d.analysis.symbols)
      if (s.kind == TSymbolKind::kObject && s.name == object) return s.objectKind;
    return std::nullopt;
  }

  static void PropertyItems(int kind, TValue& items) {
    const auto names = PropertyNames();
    for (size_t i = 0; i < names.size(); ++i) {
      // A negative slot marks a property; zero or more marks an event.
      const int slot = gui::SlotOfProperty(static_cast<int>(i));
      // an event the object's widget never raises is left out
      if (slot > 0 && kind >= 0 && !gui::SlotConnected(kind, slot)) continue;
      TValue item = TValue::Object();
      item.Set("label", U(names[i]));
      item.Set("kind", 10);  // property
      item.Set("detail", U(slot >= 0 ? "イベント" : "プロパティ"));
      items.Push(std::move(item));
    }
  }

  // ---- hover and definition ----

  // What a word under the cursor names: a label (name), else nothing.
  static std::string LabelOf(const TAnalysis& a, const std::string& word) {
    // Only label symbols count; objects and variables of the same name do not.
    auto isLabel = [&](const std::string& n) {
      for (const TSymbol& s : a.symbols)
        if (s.kind == TSymbolKind::kLabel && s.name == n) return true;
      return false;
    };
    if (isLabel(word)) return word;
    for (std::string_view p : {"を", "に", "へ", "で", "と", "から", "まで", "の", "が", "は"}) {
      // One trailing particle is stripped, tried in list order, and the first base that is a label
      // wins, so "開始へ" resolves to label "開始". The size check keeps the base non-empty.
      if (word.size() > p.size() && frontend::EndsWithChar(word, p)) {
        const std::string base = word.substr(0, word.size() - p.size());
        if (isLabel(base)) return base;
      }
    }
    return {};
  }

  TValue Hover(const TValue& params) {
    const TDocument* d = Document(params);
    std::string line, word;
    size_t chars = 0, begin = 0, end = 0;
    if (!d || !At(*d, params, line, chars) || !WordAt(line, chars, begin, end, word)) return TValue();
    std::string text = HoverText(*d, word);
    if (text.empty()) return TValue();
    TValue contents = TValue::Object();
    contents.Set("kind", "markdown");
    contents.Set("value", U(text));
    TValue h = TValue::Object();
    h.Set("contents", std::move(contents));
    const int l = static_cast<int>(params["position"]["line"].AsInt(0));
    // At has already checked the line index, so this lookup is in range.
    const std::string_view src = d->lines[static_cast<size_t>(l)];
    // begin and end count Shift-JIS characters, one per code point, so they map directly onto the
    // UTF-8 line.
    h.Set("range", Range(l, Utf16Units(src, static_cast<int>(begin)), Utf16Units(src, static_cast<int>(end))));
    return h;
  }

  std::string HoverText(const TDocument& d, const std::string& word) const {
    const TVocabulary& v = TVocabulary::Get();
    // The order decides what a word means: label, command, system word, main window, the program's
    // objects, variables and dictionaries, then properties.
    if (const std::string label = LabelOf(d.analysis, word); !label.empty()) {
      for (const TSymbol& s : d.analysis.symbols) {
        if (s.kind != TSymbolKind::kLabel || s.name != label) continue;
        // The first definition's file name and 1-based line are shown.
        const TPlace at = d.analysis.files[s.file].PlaceOfCanonical(s.at);
        return "**ラベル " + label + "**\n\n" + sjis::Utf8ToSjisLossy(d.analysis.files[s.file].Name()) + " の " +
               std::to_string(at.line) + "行目";
      }
    }
    if (const TCommandEntry* c = v.FindCommand(word)) {
      std::string text = "**" + std::string(c->def->name) + "**";
      // Every name after the first that NamesOf returns is shown as an alias.
      const auto names = v.NamesOf(*c);
      if (names.size() > 1) {
        text += "(別名: ";
        for (size_t i = 1; i < names.size(); ++i) text += (i > 1 ? "、" : "") + std::string(names[i]->def->name);
        text += ")";
      }
      text += "\n\n`" + std::string(*c->def->pattern ? c->def->pattern : "引数なし") + "`";
      // the reference entry: its forms, what it does, its result, errors and example
      if (const TWordDoc* doc = FindWordDoc(c->def->name)) text += "\n\n" + WordDocMarkdown(*doc);
      return text;
    }
    if (const TSystemWordDef* s = v.FindSystemWord(word)) {
      std::string text = "**" + std::string(s->name) + "** システム変数" + (s->readOnly ? "(読取専用)" : "");
      if (const TWordDoc* doc = FindWordDoc(s->name)) {
        text += "\n\n" + WordDocMarkdown(*doc);
      } else if (*s->typeText) {
        text += "\n\n" + std::string(s->typeText);
      }
      if (*s->initial) text += "\n\n初期値: `" + std::string(s->initial) + "`";
      return text;
    }
    if (word == kMainWindowWord) return "**母艦** メインフォーム(フォーム)";
    for (const TSymbol& s : d.analysis.symbols) {
      if (s.name != word) continue;
      // Label symbols were handled above and command symbols fall through, so only objects,
      // variables and dictionaries answer here.
      if (s.kind == TSymbolKind::kObject)
        return "**" + word + "** " + (s.objectKind >= 0 ? gui::KindWord(s.objectKind) : "") + "オブジェクト";
      if (s.kind == TSymbolKind::kVariable) return "**" + word + "** 変数";
      if (s.kind == TSymbolKind::kDictionary) return "**" + word + "** 辞書";
    }
    if (const int p = v.PropertyIndex(word); p >= 0)
      return "**" + std::string(PropertyNames()[static_cast<size_t>(p)]) + "** " +
             (gui::SlotOfProperty(p) >= 0 ? "イベント" : "プロパティ");
    return {};
  }

  TValue Definition(const TValue& params) {
    const TDocument* d = Document(params);
    std::string line, word;
    size_t chars = 0, begin = 0, end = 0;
    if (!d || !At(*d, params, line, chars) || !WordAt(line, chars, begin, end, word)) return TValue();
    std::string label = LabelOf(d->analysis, word);
    // A word written with a leading * is tried again without it.
    if (label.empty() && word.size() > 1 && word[0] == '*') label = LabelOf(d->analysis, word.substr(1));
    if (label.empty()) return TValue();
    // Only the first definition is returned.
    for (const TSymbol& s : d->analysis.symbols) {
      if (s.kind != TSymbolKind::kLabel || s.name != label) continue;
      TValue loc = TValue::Object();
      // Labels in included files point at the file's URI, built from the name the analysis holds
      // for it.
      loc.Set("uri", s.file == 0 ? d->uri : UriOfPath(d->analysis.files[s.file].Name()));
      loc.Set("range", RangeOf(*d, s.file, s.at, s.end));
      return loc;
    }
    return TValue();
  }

  TValue Symbols(const TValue& params) {
    TValue list = TValue::Array();
    const TDocument* d = Document(params);
    if (!d) return list;
    for (const TSymbol& s : d->analysis.symbols) {
      // Only labels and objects of this document are listed, not those of included files.
      if (s.file != 0 || (s.kind != TSymbolKind::kLabel && s.kind != TSymbolKind::kObject)) continue;
      TValue sym = TValue::Object();
      sym.Set("name", U(s.name));
      sym.Set("kind", s.kind == TSymbolKind::kLabel ? 12 : 19);  // function, object
      if (s.kind == TSymbolKind::kObject && s.objectKind >= 0) sym.Set("detail", U(gui::KindWord(s.objectKind)));
      const TValue range = RangeOf(*d, 0, s.at, s.end);
      sym.Set("range", range);
      // Both ranges are the name itself, since there is no larger body to show.
      sym.Set("selectionRange", range);
      list.Push(std::move(sym));
    }
    return list;
  }

  TChannel channel_;
  // A std::map node never moves, so a document's text, and the views in its lines, stay valid when
  // other documents are added or removed.
  std::map<std::string, TDocument> documents_;
  bool shutdown_ = false;
};

}  // namespace

// Returns 0 only for exit after shutdown; 1 for any other end.
int RunLanguageServer(int in, int out) { return TServer(in, out).Run(); }

}  // namespace tama::lang
