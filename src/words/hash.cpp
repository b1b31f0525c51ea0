/*
 * Implements the word table and its nodes. Names go into 256 buckets by byte sum, and an index map
 * from name to bucket and position finds a node without scanning its bucket. Adding a name that
 * already exists replaces its node in place. Removing leaves a null hole, which is trimmed from
 * the bucket's end or compacted once holes pass half the bucket; adding, removing and clearing
 * each take a new process-wide generation. A lookup may try the okurigana-folded name before the
 * name as given. Nodes work out their value's number and their pattern's slots lazily and reset
 * them when the value or pattern changes.
 */
#include "words/hash.h"

#include <charconv>
#include <cstring>

#include "sjis/sjis.h"
#include "support/number.h"

namespace tama {

THashNode::THashNode(std::string name, bool prot, TPos link, TWordKind kind, int32_t id, std::string tag,
                     std::string value, std::string pattern)
    : Name(std::move(name)),
      Tag(std::move(tag)),
      Kind(kind),
      Id(id),
      Protected(prot),
      Link(std::move(link)),
      value_(std::move(value)),
      pattern_(std::move(pattern)) {}

THashNode::THashNode(std::string name, bool prot, int32_t id, std::string value)
    : Name(std::move(name)), Kind(wkVariable), Id(id), Protected(prot), value_(std::move(value)) {}

THashNode::~THashNode() = default;

void THashNode::CopyFrom(const THashNode& other) {
  Tag = other.Tag;
  Kind = other.Kind;
  Id = other.Id;
  Protected = other.Protected;
  Link = other.Link;
  // The dictionary is cloned, so the two nodes never share one.
  Dict = other.Dict ? other.Dict->Clone() : nullptr;
  Native = other.Native;
  // Value() first writes any pending integer text; SetValue then resets the number state and
  // cache, so the copy works them out again.
  SetValue(other.Value());
  SetPattern(other.pattern_);
}

std::vector<std::string> PatternSlots(std::string_view p) {
  std::vector<std::string> slots;
  // An empty pattern has no slots, but "," has two empty ones; "?を, ?から" gives を and から.
  if (p.empty()) return slots;
  size_t start = 0;
  while (true) {
    size_t comma = p.find(',', start);
    std::string_view slot = p.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    while (!slot.empty() && (slot.front() == ' ' || slot.front() == '\t')) slot.remove_prefix(1);
    while (!slot.empty() && (slot.back() == ' ' || slot.back() == '\t')) slot.remove_suffix(1);
    // Only one "?" is removed, and only after trimming.
    if (!slot.empty() && slot.front() == '?') slot.remove_prefix(1);
    slots.emplace_back(slot);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return slots;
}

bool ParticleMatches(std::string_view found, std::string_view wanted) {
  if (found == wanted) return true;
  // The pairs are limited: wanted の accepts と? No: found と for wanted の returns false.
  if (wanted == "と" || wanted == "の") return found == "を";
  if (wanted == "を") return found == "と" || found == "の";
  if (wanted == "に") return found == "へ";
  if (wanted == "へ") return found == "に";
  return false;
}

const std::vector<std::string>& THashNode::Slots() const {
  if (!slotsParsed_) {
    slots_ = PatternSlots(pattern_);
    slotsParsed_ = true;
  }
  return slots_;
}

uint8_t BucketOf(std::string_view name) {
  unsigned sum = 0;
  for (char c : name) {
    // Bytes after a zero byte do not count; "ab" sums 97+98 = 195.
    if (c == 0) break;
    sum += static_cast<unsigned char>(c);
  }
  return static_cast<uint8_t>(sum & 0xFF);
}

namespace {
inline bool IsHiraganaCode(unsigned code) { return code >= 0x82A0 && code <= 0x833E; }
}  // namespace

std::string_view FoldOkurigana(std::string_view name, char* buf, size_t cap) {
  // Returning the name unchanged, as when nothing folds, makes the caller look up only the name as
  // given.
  if (name.size() > cap) return name;  // the caller falls back to the allocating form
  size_t n = 0;
  bool seenKanji = false;
  size_t i = 0;
  // Output never outgrows the input, so a buffer of name.size() bytes always suffices.
  while (i < name.size()) {
    size_t len = sjis::CharLen(name, i);
    // Single-byte characters are copied and leave seenKanji as it is.
    if (len == 1) {
      buf[n++] = name[i];
      ++i;
      continue;
    }
    unsigned code = sjis::CodeAt(name, i);
    if (!IsHiraganaCode(code)) {
      buf[n++] = name[i];
      buf[n++] = name[i + 1];
      seenKanji = true;
      i += 2;
    } else if (!seenKanji) {
      buf[n++] = name[i];
      buf[n++] = name[i + 1];
      i += 2;
    } else {
      // drop this hiragana and the double-byte hiragana directly after it
      i += 2;
      while (i + 1 < name.size() && sjis::CharLen(name, i) == 2 && IsHiraganaCode(sjis::CodeAt(name, i))) i += 2;
      // Only one run is dropped per non-hiragana character: 繰り返す keeps 繰, drops り, keeps 返, drops
      // す, giving 繰返.
      seenKanji = false;
    }
  }
  // The first character is never dropped, so n is zero only for an empty name.
  if (n == 0) return name;
  return std::string_view(buf, n);
}

std::string FoldOkurigana(std::string_view name) {
  // The buffer matches the name's length, so the bounded form never falls back.
  std::string buf(name.size(), '\0');
  std::string_view r = FoldOkurigana(name, buf.data(), buf.size());
  return std::string(r);
}

const THashNodeRef* THash::Slot(std::string_view name) const {
  auto it = index_.find(name);
  if (it == index_.end()) return nullptr;
  // The pointer goes stale when this bucket grows or is compacted.
  return &buckets_[it->second.bucket][it->second.index];
}

int32_t THash::Add(THashNodeRef node) {
  if (!node) return -1;
  auto it = index_.find(std::string_view(node->Name));
  if (it != index_.end()) {
    THashNodeRef& n = buckets_[it->second.bucket][it->second.index];
    // The throw comes before any change, so the table stays as it was.
    if (n->Protected) throw TWordError("\"" + node->Name + "\"は予約語なので、登録できません。");
    // Replacing keeps the place, so the count and enumeration order do not change.
    n = std::move(node);  // whoever still holds the old node keeps it alive
    generation_ = NewGeneration();
    return count_;
  }
  const uint8_t b = BucketOf(node->Name);
  auto& bucket = buckets_[b];
  // The place is recorded before push_back, so index equals the new node's position.
  index_.emplace(node->Name, TPlace{b, static_cast<uint32_t>(bucket.size())});
  bucket.push_back(std::move(node));
  generation_ = NewGeneration();
  return ++count_;
}

namespace {
constexpr size_t kFoldBuf = 256;
}

THashNode* THash::Find(std::string_view name, bool fold) const {
  const THashNodeRef* s = FindSlot(name, fold);
  return s ? s->get() : nullptr;
}

const THashNodeRef* THash::FindSlot(std::string_view name, bool fold) const {
  if (name.empty()) return nullptr;
  if (fold) {
    char buf[kFoldBuf];
    // Names up to 256 bytes fold on the stack; longer ones use the allocating form.
    std::string_view folded = name.size() <= kFoldBuf ? FoldOkurigana(name, buf, kFoldBuf) : std::string_view{};
    std::string big;
    if (name.size() > kFoldBuf) {
      big = FoldOkurigana(name);
      folded = big;
    }
    // A word stored under the folded name wins over one stored under the exact name.
    if (folded != name)
      if (const THashNodeRef* s = Slot(folded)) return s;
  }
  return Slot(name);
}

THashNodeRef THash::FindRef(std::string_view name, bool fold) const {
  const THashNodeRef* s = FindSlot(name, fold);
  return s ? *s : nullptr;
}

std::string THash::FindValue(std::string_view name, bool fold) const {
  THashNode* n = Find(name, fold);
  return n ? n->Value() : std::string();
}

bool THash::RemoveExact(std::string_view name) {
  auto it = index_.find(name);
  if (it == index_.end()) return false;
  const TPlace place = it->second;
  index_.erase(it);
  auto& bucket = buckets_[place.bucket];
  // Resetting instead of erasing keeps every other node's index entry valid.
  bucket[place.index].reset();
  --count_;
  generation_ = NewGeneration();
  // Removing the last node also pops the holes before it: [A, hole, B] minus B leaves [A] and one
  // hole fewer.
  if (place.index + 1 == bucket.size()) {
    bucket.pop_back();
    while (!bucket.empty() && !bucket.back()) {
      bucket.pop_back();
      --holes_[place.bucket];
    }
  } else if (++holes_[place.bucket] > bucket.size() / 2) {
    Compact(place.bucket);
  }
  return true;
}

void THash::Compact(uint8_t b) {
  auto& bucket = buckets_[b];
  size_t kept = 0;
  for (size_t i = 0; i < bucket.size(); ++i) {
    if (!bucket[i]) continue;
    if (kept != i) {
      bucket[kept] = std::move(bucket[i]);
      // Every live node is indexed, so this find always succeeds.
      index_.find(std::string_view(bucket[kept]->Name))->second.index = static_cast<uint32_t>(kept);
    }
    ++kept;
  }
  bucket.resize(kept);
  holes_[b] = 0;
}

int32_t THash::Remove(std::string_view name, bool fold) {
  int32_t result = -1;
  if (fold) {
    std::string folded = FoldOkurigana(name);
    // With fold, both the folded and the exact name are removed; the result is the count after the
    // last success, or -1.
    if (RemoveExact(folded)) result = count_;
  }
  if (RemoveExact(name)) result = count_;
  return result;
}

void THash::Clear() {
  for (auto& b : buckets_) {
    b.clear();
    b.shrink_to_fit();
  }
  holes_.fill(0);
  index_.clear();
  count_ = 0;
  generation_ = NewGeneration();
}

uint64_t THash::NewGeneration() {
  // One counter serves every table, so generations never repeat across tables.
  static uint64_t last = 0;
  return ++last;
}

void THashNode::WriteIntText() const {
  char buf[24];
  // 24 bytes hold any int64 in decimal; only the pending-text flag is cleared.
  value_.assign(buf, std::to_chars(buf, buf + sizeof buf, int_).ptr - buf);
  numberState_ &= static_cast<uint8_t>(~kNumTextDue);
}

void THashNode::ReadNumber() const {
  // Known is set before parsing, so a failed read is remembered as invalid and not retried.
  numberState_ = kNumKnown;
  try {
    number_ = TextToNumber(value_);
  } catch (const std::exception&) {
    number_ = 0;
    return;
  }
  numberState_ |= kNumValid;
  if (SmallWholeNumber(number_, int_)) numberState_ |= kNumInt;
  if (IsPlainDecimal(value_)) numberState_ |= kNumPlain;
}

void THash::LoadFromText(std::string_view text) {
  support::ForEachLine(text, [&](std::string_view line) {
    size_t eq = line.find('=');
    // The key is trimmed; the value is everything after the first "=", or empty when none.
    std::string key(TrimControl(eq == std::string_view::npos ? line : line.substr(0, eq)));
    std::string value(eq == std::string_view::npos ? std::string_view{} : line.substr(eq + 1));
    // Duplicate keys replace earlier lines; a protected word of the same name makes Add throw.
    Add(std::make_shared<THashNode>(std::move(key), false, 0, std::move(value)));
  });
}

std::string THash::KeysText() const {
  std::string out;
  ForEach([&](const THashNode& n) {
    out += n.Name;
    out += "\r\n";
  });
  // Trimming drops the final CR LF, along with any leading spaces or controls of the first name.
  return std::string(TrimControl(out));
}

std::string THash::DumpText() const {
  std::string out;
  ForEach([&](const THashNode& n) {
    out += n.Name;
    out += '=';
    out += n.Value();
    out += "\r\n";
  });
  return std::string(TrimControl(out));
}

std::vector<THashNodeRef> THash::Nodes() const {
  std::vector<THashNodeRef> v;
  v.reserve(count_);
  for (const auto& b : buckets_)
    for (const auto& n : b)
      if (n) v.push_back(n);
  return v;
}

std::unique_ptr<THash> THash::Clone() const {
  auto h = std::make_unique<THash>();
  h->index_.reserve(index_.size());
  ForEach([&](const THashNode& n) {
    auto c = std::make_shared<THashNode>();
    c->Name = n.Name;
    // The name is set separately because CopyFrom skips it; adding names in the same order
    // rebuilds identical buckets.
    c->CopyFrom(n);
    h->Add(std::move(c));
  });
  return h;
}

}  // namespace tama
