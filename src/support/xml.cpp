/*
 * Parses Shift_JIS XML-like text into a tree of TMXmlNode elements, attributes and text, and
 * offers lookups and edit commands over it. TMXmlParser reads tags and text forward through the
 * owning TMXmlDocument's text, adding to the element that is currently open. Commands (XmlGetText,
 * XmlSetText and the others) each parse a fresh document, then find or make nodes by backslash
 * paths. Each edit sets rebuild so that GetText writes the tree back out through Writer; otherwise
 * GetText only normalises line ends. Tree walks, serialisation and destruction use explicit
 * stacks, so a deeply nested document does not deepen the call stack.
 */
#include "support/xml.h"

#include "sjis/lcmap.h"
#include "sjis/sjis.h"
#include "support/lines.h"
#include "support/textops.h"

#include <algorithm>
#include <unordered_map>

namespace tama::support {

namespace {

bool IsXmlBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// Unsigned, so bytes from 0x80 up are never taken as controls; NUL and every byte up to the space
// are.
bool IsControlOrSpace(char c) { return static_cast<unsigned char>(c) <= 0x20; }

std::string_view TrimControls(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsControlOrSpace(s[b])) ++b;
  while (e > b && IsControlOrSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// ASCII lower-casing (A-Z only) that leaves the second byte of a double-byte
// character alone.
std::string AsciiLower(std::string_view s) {
  std::string out(s);
  // Stepping by character length means an SJIS trail byte in the A-Z range (0x41-0x5A) is never
  // changed.
  for (size_t i = 0; i < out.size(); i += sjis::CharLen(out, i)) {
    if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
  }
  return out;
}

// `lower` must already be lower-case: only the single-byte A-Z characters of `a` are folded.
// Character boundaries are taken from `a`, and a trail byte must match exactly.
bool AsciiEqualFold(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (size_t i = 0; i < a.size();) {
    size_t n = sjis::CharLen(a, i);
    char c = a[i];
    if (n == 1 && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
    if (n == 2 && a[i + 1] != lower[i + 1]) return false;
    i += n;
  }
  return true;
}

// The names of a path. One trailing empty name is dropped, so "a\b\" names
// the same node as "a\b" (the form in which the path listing shows elements
// that hold text); an empty path has no names.
std::vector<std::string_view> SplitPath(std::string_view path) {
  std::vector<std::string_view> names;
  if (path.empty()) return names;
  size_t start = 0;
  for (size_t i = 0; i < path.size(); i += sjis::CharLen(path, i)) {
    if (path[i] == '\\') {
      names.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  names.push_back(path.substr(start));
  if (names.size() > 1 && names.back().empty()) names.pop_back();
  return names;
}

// The first child whose name matches (locale lower-casing).
TMXmlNode* FindChildFolded(const TMXmlNode& node, std::string_view name) {
  // A node that never had children has no list, so it is checked before the lookup.
  if (!node.children) return nullptr;
  return node.children->NodeByName(name);
}

// Lines are indented by one tab per level up to this depth and no further:
// the text stays linear in the size of the document however deep it is.
constexpr size_t kMaxIndent = 64;

// Writes serialised text. Inside an element that is split into lines
// (depth > 0), and everywhere when `normalize` is set, line breaks (CR, LF,
// CR LF) become CR LF and every line gets one tab per level (at most
// kMaxIndent). A text that would pass the text limit is refused before it
// grows past it.
class Writer {
 public:
  Writer(std::string& out, bool normalize) : out_(out), normalize_(normalize) {}

  void Put(std::string_view s) {
    // Raw mode: text at depth 0 passes unchanged, and only the line-start flag is kept up to date
    // for EndLine.
    if (depth_ == 0 && !normalize_) {
      Room(s.size());
      out_.append(s);
      if (!s.empty()) at_line_start_ = (s.back() == '\n' || s.back() == '\r');
      return;
    }
    for (char c : s) {
      if (c == '\r') {
        // A CR ends the line at once; the flag lets a following LF be swallowed, so CR LF yields
        // one break and not two.
        Break();
        after_cr_ = true;
        continue;
      }
      if (c == '\n') {
        if (after_cr_) {
          after_cr_ = false;
          continue;
        }
        Break();
        continue;
      }
      after_cr_ = false;
      if (at_line_start_) Indent();
      Room(1);
      out_.push_back(c);
    }
  }
  // Ends the current line unless it has just ended.
  void EndLine() {
    after_cr_ = false;
    if (!at_line_start_) Break();
  }
  // Resets the CR flag so that a CR at the end of one node's text and an LF at the start of the
  // next stay two separate breaks.
  void StartPart() { after_cr_ = false; }
  void Enter() { ++depth_; }
  void Leave() { --depth_; }

 private:
  void Room(size_t n) { textops::CheckTextSize(static_cast<uint64_t>(out_.size()) + n); }
  void Indent() {
    const size_t tabs = std::min(depth_, kMaxIndent);
    Room(tabs);
    out_.append(tabs, '\t');
    at_line_start_ = false;
  }
  void Break() {
    // An empty line inside an element still gets its tabs before the CR LF.
    if (at_line_start_) Indent();
    Room(2);
    out_.append("\r\n");
    at_line_start_ = true;
  }

  std::string& out_;
  bool normalize_;
  size_t depth_ = 0;
  bool at_line_start_ = true;
  bool after_cr_ = false;
};

// Attribute names and values are written exactly as stored, between double quotes.
void OpenElement(Writer& w, const TMXmlNode& n) {
  w.Put("<");
  w.Put(n.name);
  for (int i = 0; i < n.AttributeCount(); ++i) {
    const TMXmlNode* a = n.attributes->Item(i);
    w.Put(" ");
    w.Put(a->name);
    w.Put("=\"");
    w.Put(a->value);
    w.Put("\"");
  }
}

// Serialises one node and its subtree with an explicit stack.
void Serialize(Writer& w, const TMXmlNode& root) {
  struct Frame {
    const TMXmlNode* node;
    int next;
  };
  std::vector<Frame> stack;
  // Writes a node; returns true when it is an element whose children follow
  // line by line (a frame is then pushed).
  auto begin = [&](const TMXmlNode& n) {
    // Text and other non-elements are written as their value followed by a line end.
    if (n.type != kXmlElement) {
      w.Put(n.value);
      w.Put("\r\n");
      return false;
    }
    OpenElement(w, n);
    int count = n.ChildCount();
    if (count == 0) {
      w.Put("/>\r\n");
      return false;
    }
    const TMXmlNode* only = n.children->Item(0);
    // A lone text child is written inline as <n>text</n> with no line end; the caller's EndLine
    // ends the line.
    if (count == 1 && only->type == kXmlText) {
      w.Put(">");
      w.Put(only->value);
      w.Put("</");
      w.Put(n.name);
      w.Put(">");
      return false;
    }
    w.Put(">\r\n");
    w.Enter();
    stack.push_back({&n, 0});
    return true;
  };
  // For example, a root with one text child is written inline and leaves no frame, so
  // SerializeNode then returns "<a>x</a>" with no line end.
  if (!begin(root)) return;
  while (!stack.empty()) {
    Frame& f = stack.back();
    // Frames are left in place until every child is written, so the closing tag goes out only
    // after the whole subtree.
    if (f.next < f.node->ChildCount()) {
      const TMXmlNode* child = f.node->children->Item(f.next++);
      w.StartPart();
      if (!begin(*child)) w.EndLine();
      continue;
    }
    const TMXmlNode* done = f.node;
    stack.pop_back();
    // Leaving before the closing tag puts it at the element's own indentation and not its
    // children's.
    w.Leave();
    w.Put("</");
    w.Put(done->name);
    w.Put(">\r\n");
    if (!stack.empty()) w.EndLine();
  }
}

// The text as string-list lines read back: CR, LF and CR LF end a line, and
// every line is followed by CR LF.
std::string NormalizeLines(std::string_view s) { return LinesEndingCrLf(s); }

std::string TextOfChildren(const TMXmlNode& n) {
  std::string s;
  for (int i = 0; i < n.ChildCount(); ++i) {
    const TMXmlNode* c = n.children->Item(i);
    if (c->type == kXmlText) s += c->value;
  }
  return s;
}

}  // namespace

// ---------------------------------------------------------------- lists

void TMXmlNodeList::Destroy(std::vector<std::unique_ptr<TMXmlNode>>& nodes) {
  if (nodes.empty()) return;
  // The vector is moved out and cleared first, so `nodes` is empty and valid while the nodes are
  // freed.
  std::vector<std::unique_ptr<TMXmlNode>> work = std::move(nodes);
  nodes.clear();
  while (!work.empty()) {
    std::unique_ptr<TMXmlNode> n = std::move(work.back());
    work.pop_back();
    // Take the node's own nodes over, so that freeing it frees empty lists.
    for (TMXmlNodeList* list : {n->children.get(), n->attributes.get()}) {
      if (!list) continue;
      for (auto& c : list->nodes_) work.push_back(std::move(c));
      list->nodes_.clear();
    }
  }
}

TMXmlNodeList::~TMXmlNodeList() { Destroy(nodes_); }

void TMXmlNodeList::Clear() { Destroy(nodes_); }

TMXmlNode* TMXmlNodeList::Add(std::unique_ptr<TMXmlNode> node) {
  // A null node is not added; null is returned.
  if (!node) return nullptr;
  node->parent = owner_;
  nodes_.push_back(std::move(node));
  return nodes_.back().get();
}

TMXmlNode* TMXmlNodeList::Item(int index) const {
  // Out-of-range indices, including the -1 that IndexOf gives on no match, return null, so
  // NodeByName needs no separate check.
  if (index < 0 || index >= Count()) return nullptr;
  return nodes_[static_cast<size_t>(index)].get();
}

int TMXmlNodeList::IndexOf(std::string_view name) const {
  // Both sides are lower-cased by sjis::ToLower, and the first match wins when names repeat.
  std::string want = sjis::ToLower(name);
  for (size_t i = 0; i < nodes_.size(); ++i) {
    if (sjis::ToLower(nodes_[i]->name) == want) return static_cast<int>(i);
  }
  return -1;
}

TMXmlNode* TMXmlNodeList::NodeByName(std::string_view name) const { return Item(IndexOf(name)); }

// ---------------------------------------------------------------- nodes

TMXmlNode::~TMXmlNode() = default;

void TMXmlNode::Clear() {
  children.reset();
  attributes.reset();
  // The value is left as it was; only the lists, the name and the type are reset.
  type = kXmlCleared;
  name.clear();
}

TMXmlNodeList& TMXmlNode::Children() {
  // The list is created on first use, so code that only reads checks `children` or ChildCount
  // instead of calling this.
  if (!children) children = std::make_unique<TMXmlNodeList>(this);
  return *children;
}

TMXmlNodeList& TMXmlNode::Attributes() {
  if (!attributes) attributes = std::make_unique<TMXmlNodeList>(this);
  return *attributes;
}

// ---------------------------------------------------------------- parser

size_t TMXmlParser::CharLen() const { return sjis::CharLen(text_, pos_); }

void TMXmlParser::SkipBlanks() {
  while (!AtEnd() && IsXmlBlank(Peek())) ++pos_;
}

void TMXmlParser::ReadTag(TMXmlNode& node) {
  tag_.clear();
  SkipBlanks();
  // When the next non-blank is not '<', tag_ stays empty, and HandleTag then ignores it.
  if (AtEnd() || Peek() != '<') return;
  ++pos_;
  while (!AtEnd()) {
    char c = Peek();
    if (c == '>') {
      ++pos_;
      break;
    }
    // Only a space starts the attributes; for tags starting with '!' (comments, DOCTYPE)
    // everything up to '>' is skipped.
    if (c == ' ') {
      if (!tag_.empty() && tag_[0] == '!') {
        while (!AtEnd() && Peek() != '>') pos_ += CharLen();
      } else {
        ReadAttributes(node);
      }
      continue;
    }
    size_t n = CharLen();
    tag_.append(text_, pos_, n);
    pos_ += n;
  }
}

void TMXmlParser::ReadAttributes(TMXmlNode& node) {
  for (;;) {
    SkipBlanks();
    if (AtEnd() || Peek() == '>') return;
    size_t start = pos_;
    while (!AtEnd() && Peek() != '=' && Peek() != '>') pos_ += CharLen();
    std::string name = text_.substr(start, pos_ - start);
    if (AtEnd() || Peek() != '=') {
      // A lone "?" or "/" before '>' belongs to the tag name. Example: <?xml version="1.0"?> gives
      // tag "?xml" plus "?" = "?xml?", and <a x="1"/> gives "a/".
      if (name == "?" || name == "/") {
        tag_ += name;
        continue;
      }
      // Any other text without '=' is an error and stops the whole parse.
      throw EMXmlParser("アトリビュートの読み込みで,不正な文字列\"" + name + "\"があります。");
    }
    ++pos_;  // '='
    SkipBlanks();
    std::string value;
    if (!AtEnd() && Peek() == '"') {
      ++pos_;
      size_t vstart = pos_;
      while (!AtEnd() && Peek() != '"') pos_ += CharLen();
      if (AtEnd()) throw EMXmlParser("アトリビュート \"" + name + "\"の値が\"で終わっていません。");
      value = text_.substr(vstart, pos_ - vstart);
      ++pos_;  // closing quote
    } else {
      size_t vstart = pos_;
      while (!AtEnd()) {
        char c = Peek();
        // An unquoted value ends at a space, '/', '>' or '?', so x=1/> gives value "1" and leaves
        // "/" for the name check above.
        if (c == ' ' || c == '/' || c == '>' || c == '?') break;
        pos_ += CharLen();
      }
      value = text_.substr(vstart, pos_ - vstart);
    }
    node.Attributes().Add(std::make_unique<TMXmlNode>(kXmlAttribute, std::move(name), std::move(value)));
  }
}

void TMXmlParser::HandleTag(std::unique_ptr<TMXmlNode>& scratch, TMXmlNode*& current) {
  // Empty tags and '!' tags add nothing.
  if (tag_.empty() || tag_[0] == '!') return;
  if (tag_[0] == '/') {
    std::string_view name = std::string_view(tag_).substr(1);
    // A closing tag that does not match the open element (case-folded) is ignored, and elements
    // that are never closed stay open to the end of the text.
    if (sjis::ToLower(name) != sjis::ToLower(current->name)) return;
    // Closing the document node itself means there was no matching open element.
    if (!current->parent) throw EMXmlParser("タグが対応していません。<" + std::string(name) + ">");
    current = current->parent;
    return;
  }
  bool becomes_current = true;
  // Without a declaration, tags are lower-cased, and br, hr, meta and img never take children.
  if (doc_.no_declaration) {
    tag_ = sjis::ToLower(tag_);
    if (tag_ == "br" || tag_ == "hr" || tag_ == "meta" || tag_ == "img") becomes_current = false;
  }
  // tag_ is not empty here, so back() is valid; a trailing '/' marks an element that takes no
  // children.
  if (becomes_current && tag_.back() == '/') {
    tag_.pop_back();
    becomes_current = false;
  }
  scratch->type = kXmlElement;
  scratch->name = tag_;
  // The node that received attributes in ReadTag becomes the element; a fresh scratch node takes
  // its place for the next tag.
  TMXmlNode* added = current->Children().Add(std::move(scratch));
  scratch = std::make_unique<TMXmlNode>();
  if (becomes_current) current = added;
}

void TMXmlParser::ParseXml() {
  pos_ = 0;
  doc_.version = "1.0";
  doc_.encoding = "Shift_JIS";
  doc_.no_declaration = false;
  // Every parse starts from defaults and a new document node, so text from an earlier parse leaves
  // nothing behind.
  doc_.document_ = std::make_unique<TMXmlNode>(kXmlElement, "XMLDocument");

  // The declaration.
  SkipBlanks();
  size_t tag_start = pos_;
  {
    // The declaration's attributes go into a local node, so they never appear in the tree.
    TMXmlNode decl;
    ReadTag(decl);
    if (sjis::ToLower(tag_) != "?xml?") {
      doc_.no_declaration = true;
      // No declaration: the position is rewound so the first tag is parsed as content.
      pos_ = tag_start;
    } else if (decl.attributes) {
      if (TMXmlNode* v = decl.attributes->NodeByName("version")) doc_.version = v->value;
      if (TMXmlNode* e = decl.attributes->NodeByName("encoding")) doc_.encoding = e->value;
      // The comparison is exact, so an encoding written in other letter case is also refused.
      if (doc_.encoding != "Shift_JIS") throw EMXmlParser("Shift_JIS以外の文字は処理できません。");
    }
  }

  TMXmlNode* current = doc_.document_.get();
  auto scratch = std::make_unique<TMXmlNode>();
  SkipBlanks();
  while (!AtEnd()) {
    if (Peek() == '<') {
      // A tag that HandleTag ignored leaves its attributes on scratch; they are dropped here
      // before the next tag is read.
      if (scratch->attributes) scratch->attributes->Clear();
      ReadTag(*scratch);
      HandleTag(scratch, current);
    } else {
      size_t start = pos_;
      while (!AtEnd() && Peek() != '<') pos_ += CharLen();
      // Text runs to the next '<' and is trimmed of control bytes and spaces; a text node has an
      // empty name.
      std::string_view text = TrimControls(std::string_view(text_).substr(start, pos_ - start));
      current->Children().Add(std::make_unique<TMXmlNode>(kXmlText, std::string(), std::string(text)));
    }
    SkipBlanks();
  }
}

// ---------------------------------------------------------------- document

TMXmlDocument::TMXmlDocument() : document_(std::make_unique<TMXmlNode>(kXmlElement, "XMLDocument")) {}

void TMXmlDocument::SetText(std::string_view text) {
  text_.assign(text);
  TMXmlParser parser(*this, text);
  parser.ParseXml();
}

void TMXmlDocument::SerializeXml() {
  std::string out;
  Writer w(out, true);
  // The declaration always says version 1.0 and Shift_JIS, whatever version was parsed.
  if (!no_declaration) w.Put("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n");
  for (int i = 0; i < document_->ChildCount(); ++i) {
    w.StartPart();
    Serialize(w, *document_->children->Item(i));
    // This ends a root written inline; after a root whose closing tag already ended its line, it
    // adds an empty line.
    w.Put("\r\n");
  }
  text_ = std::move(out);
}

std::string TMXmlDocument::GetText() {
  if (rebuild) {
    SerializeXml();
    return text_;  // already in lines, each followed by CR LF
  }
  // Without edits, the stored text is returned as it was read, only with its line ends normalised.
  return NormalizeLines(text_);
}

TMXmlNode* TMXmlDocument::MakePath(std::string_view path) {
  TMXmlNode* node = document_.get();
  for (std::string_view name : SplitPath(path)) {
    // An empty name stops the walk, so an empty path or one starting with "\" gives the document
    // node itself.
    if (name.empty()) break;
    TMXmlNode* next = FindChildFolded(*node, name);
    // Missing elements are created along the way, so the path always exists on return.
    if (!next) next = node->Children().Add(std::make_unique<TMXmlNode>(kXmlElement, std::string(name)));
    node = next;
  }
  return node;
}

std::string TMXmlDocument::ListPaths() const {
  std::string out;
  std::string prefix;
  struct Frame {
    const TMXmlNode* node;
    int next;
    size_t prefix_len;  // the prefix length before this node's name was added
  };
  std::vector<Frame> stack;
  // The document node's children are walked with an empty prefix.
  stack.push_back({document_.get(), 0, 0});
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next >= f.node->ChildCount()) {
      // Cutting the prefix back to the length it had before this node restores the parent's
      // prefix.
      prefix.resize(f.prefix_len);
      stack.pop_back();
      continue;
    }
    const TMXmlNode* child = f.node->children->Item(f.next++);
    // Only leaves are listed. Example: <a><b>x</b><c/></a> lists "a\b\" (the text node's empty
    // name) and "a\c".
    if (child->ChildCount() > 0) {
      size_t len = prefix.size();
      prefix += child->name;
      prefix += '\\';
      stack.push_back({child, 0, len});
    } else {
      // the paths of a deep document may be far longer than the document
      textops::CheckTextSize(static_cast<uint64_t>(out.size()) + prefix.size() + child->name.size() + 2);
      out += prefix;
      out += child->name;
      out += "\r\n";
    }
  }
  return out;
}

// ---------------------------------------------------------------- lookups

TMXmlNode* FindPath(TMXmlNode* node, std::string_view path) {
  // Only the first child of each name is followed; an empty path returns `node` itself.
  for (std::string_view name : SplitPath(path)) {
    if (!node) return nullptr;
    node = FindChildFolded(*node, name);
  }
  return node;
}

std::vector<TMXmlNode*> FindAll(const TMXmlDocument& doc, std::string_view path) {
  std::vector<TMXmlNode*> found;
  // The document node's name is put in front so the walk can start at that node and match it as
  // the first step.
  std::string full = doc.DocumentNode()->name + "\\";
  full.append(path);
  std::vector<std::string> names;
  for (std::string_view n : SplitPath(full)) names.push_back(AsciiLower(n));
  struct Item {
    TMXmlNode* node;
    size_t step;
  };
  std::vector<Item> stack{{doc.DocumentNode(), 0}};
  while (!stack.empty()) {
    Item it = stack.back();
    stack.pop_back();
    // Matching is ASCII-only case folding, unlike FindPath's locale lower-casing.
    if (!AsciiEqualFold(it.node->name, names[it.step])) continue;
    if (it.step + 1 == names.size()) {
      found.push_back(it.node);
      continue;
    }
    // Children are pushed in reverse, so matches come out in document order, and every sibling of
    // a repeated name is searched.
    for (int i = it.node->ChildCount() - 1; i >= 0; --i) stack.push_back({it.node->children->Item(i), it.step + 1});
  }
  return found;
}

std::string SerializeNode(const TMXmlNode& node) {
  std::string out;
  // No normalising: text at depth 0 keeps its own line breaks, and only the node's inner lines are
  // indented.
  Writer w(out, false);
  Serialize(w, node);
  return out;
}

// ---------------------------------------------------------------- commands

std::string XmlGetText(const std::string& document, const std::string& path) {
  TMXmlDocument doc;
  doc.SetText(document);
  std::string out;
  for (const TMXmlNode* n : FindAll(doc, path)) {
    out += TextOfChildren(*n);
    out += "\r\n";
  }
  // Example: two matches holding "x" and "y" give "x\r\ny\r\n", trimmed to "x\r\ny".
  return std::string(TrimControls(out));
}

std::string XmlSetText(const std::string& document, const std::string& path, const std::string& text) {
  TMXmlDocument doc;
  doc.SetText(document);
  TMXmlNode* e = doc.MakePath(path);
  TMXmlNode* first_text = nullptr;
  // Only the first text child is replaced; any other text children stay.
  for (int i = 0; i < e->ChildCount() && !first_text; ++i) {
    if (e->children->Item(i)->type == kXmlText) first_text = e->children->Item(i);
  }
  if (first_text) {
    first_text->value = text;
  } else {
    e->Children().Add(std::make_unique<TMXmlNode>(kXmlText, std::string(), text));
  }
  doc.rebuild = true;
  return doc.GetText();
}

std::string XmlGetAttributes(const std::string& document, const std::string& path) {
  TMXmlDocument doc;
  doc.SetText(document);
  // Only the first element of the path is read, and an empty string is returned when the path is
  // missing.
  const TMXmlNode* e = FindPath(doc.DocumentNode(), path);
  std::string out;
  if (!e) return out;
  for (int i = 0; i < e->AttributeCount(); ++i) {
    const TMXmlNode* a = e->attributes->Item(i);
    out += a->name;
    out += '=';
    out += a->value;
    out += "\r\n";
  }
  return out;
}

std::string XmlSetAttributes(const std::string& document, const std::string& path, const std::string& lines) {
  TMXmlDocument doc;
  doc.SetText(document);
  TMXmlNode* e = doc.MakePath(path);
  TMXmlNodeList& attrs = e->Attributes();
  // The new lines replace every existing attribute.
  attrs.Clear();
  std::unordered_map<std::string, TMXmlNode*> by_name;  // lower-cased name -> attribute
  ForEachLine(lines, [&](std::string_view line) {
    // An empty line names no attribute.
    if (line.empty()) return;
    size_t eq = line.find('=');
    std::string_view name = line.substr(0, eq);
    // A line without '=' makes an attribute with an empty value.
    std::string_view value = eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1);
    TMXmlNode*& slot = by_name[sjis::ToLower(name)];
    // A repeated name (case-folded) overwrites the value and keeps the first spelling and
    // position. Example: "A=1" then "a=2" leave one attribute A=2.
    if (slot) {
      slot->value.assign(value);
    } else {
      slot = attrs.Add(std::make_unique<TMXmlNode>(kXmlAttribute, std::string(name), std::string(value)));
    }
  });
  doc.rebuild = true;
  return doc.GetText();
}

std::string XmlCut(const std::string& document, const std::string& path) {
  TMXmlDocument doc;
  doc.SetText(document);
  const TMXmlNode* n = FindPath(doc.DocumentNode(), path);
  // Returns the first element of the path as text; the given document string is not modified.
  if (!n) return std::string();
  return SerializeNode(*n);
}

std::string XmlListPaths(const std::string& document) {
  TMXmlDocument doc;
  doc.SetText(document);
  return doc.ListPaths();
}

// Works byte by byte; the apostrophe is left as it is.
std::string XmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c; break;
    }
  }
  return out;
}

}  // namespace tama::support
