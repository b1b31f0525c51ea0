// TStack: the argument stack holds the items of the sentence being read (each
// argument with its particle, the command word last). Beside each item it may
// keep what the executor already knows of it (its value, the word it names),
// so that a command takes the value without reading the text again.
//
// A call inside a sentence (a call written with parentheses, a command or
// label read as a value, a nested run) works on the top of the same stack:
// the items of the sentence around it are hidden below a floor until it
// returns, so that no stack is made or moved per call.
#pragma once
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tama {

// What the executor knew of an item when it pushed it (engine/resolve.h). It
// lives with the resolved forms of the program text the item was read from,
// and stands for the item only while the item's text is the start of the
// text it was pushed with (binding cuts the particle off, nothing else).
struct TItemInfo;

class TStack {
 public:
  void Push(std::string s, const TItemInfo* info = nullptr) {
    items_.push_back(std::move(s));
    infos_.push_back(info);
  }
  std::string Pop() {
    const TItemInfo* info;
    return Pop(info);
  }
  std::string Pop(const TItemInfo*& info) {
    if (items_.size() == floor_) {
      info = nullptr;
      return {};
    }
    info = infos_.back();
    infos_.pop_back();
    std::string s = std::move(items_.back());
    items_.pop_back();
    return s;
  }
  std::string TakeFirst() {
    const TItemInfo* info;
    return TakeFirst(info);
  }
  std::string TakeFirst(const TItemInfo*& info) {
    if (items_.size() == floor_) {
      info = nullptr;
      return {};
    }
    return Take(0, info);
  }
  // Removes item i (which must exist) and gives it.
  std::string Take(size_t i, const TItemInfo*& info) {
    i += floor_;
    info = infos_[i];
    std::string s = std::move(items_[i]);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
    infos_.erase(infos_.begin() + static_cast<std::ptrdiff_t>(i));
    return s;
  }
  void Insert(size_t i, std::string s, const TItemInfo* info = nullptr) {
    i += floor_;
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(i), std::move(s));
    infos_.insert(infos_.begin() + static_cast<std::ptrdiff_t>(i), info);
  }
  std::string ItemAt(size_t i) const { return i < Count() ? items_[floor_ + i] : std::string(); }
  const std::string& Top() const { return items_.back(); }
  size_t Count() const { return items_.size() - floor_; }
  bool Empty() const { return items_.size() == floor_; }
  void Clear() {
    items_.resize(floor_);
    infos_.resize(floor_);
  }
  // All items, each followed by a line break.
  std::string Text() const {
    std::string out;
    for (const auto& s : View()) {
      out += s;
      out += "\r\n";
    }
    return out;
  }
  // The items (above the floor), bottom first.
  std::span<const std::string> View() const { return {items_.data() + floor_, Count()}; }
  std::vector<std::string> Items() const { return {items_.begin() + static_cast<std::ptrdiff_t>(floor_), items_.end()}; }
  // Empties the stack, giving its items.
  std::vector<std::string> TakeAll() {
    std::vector<std::string> out(std::make_move_iterator(items_.begin() + static_cast<std::ptrdiff_t>(floor_)),
                                 std::make_move_iterator(items_.end()));
    Clear();
    return out;
  }
  void Swap(TStack& other) noexcept {
    items_.swap(other.items_);
    infos_.swap(other.infos_);
    std::swap(floor_, other.floor_);
  }

  // Hides the items there are now but the top `keep` of them (a call
  // begins); gives what Unhide needs.
  size_t Hide(size_t keep = 0) {
    const size_t old = floor_;
    floor_ = items_.size() - keep;
    return old;
  }
  // The call is over: its items stay on top of the hidden ones (keep), or
  // go; the hidden items show again.
  void Unhide(size_t oldFloor, bool keep) {
    if (!keep) Clear();
    floor_ = oldFloor;
  }

 private:
  std::vector<std::string> items_;
  std::vector<const TItemInfo*> infos_;
  size_t floor_ = 0;  // items below it belong to the sentences around a call
};

}  // namespace tama
