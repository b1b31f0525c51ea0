// TStack: the argument stack holds the items of the sentence being read (each
// argument with its particle, the command word last). Beside each item it may
// keep what the executor already knows of it (its value, the word it names),
// so that a command takes the value without reading the text again.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace tama {

// What the executor knew of an item when it pushed it (engine/resolve.h). It
// lives with the resolved forms of the program text the item was read from,
// and stands for the item only while the item's text is exactly the argument
// it was made for (binding cut the particle off, nothing else).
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
    if (items_.empty()) {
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
    if (items_.empty()) {
      info = nullptr;
      return {};
    }
    return Take(0, info);
  }
  // Removes item i (which must exist) and gives it.
  std::string Take(size_t i, const TItemInfo*& info) {
    info = infos_[i];
    std::string s = std::move(items_[i]);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
    infos_.erase(infos_.begin() + static_cast<std::ptrdiff_t>(i));
    return s;
  }
  void Insert(size_t i, std::string s, const TItemInfo* info = nullptr) {
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(i), std::move(s));
    infos_.insert(infos_.begin() + static_cast<std::ptrdiff_t>(i), info);
  }
  std::string ItemAt(size_t i) const { return i < items_.size() ? items_[i] : std::string(); }
  const TItemInfo* InfoAt(size_t i) const { return i < infos_.size() ? infos_[i] : nullptr; }
  const std::string& Top() const { return items_.back(); }
  size_t Count() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  void Clear() {
    items_.clear();
    infos_.clear();
  }
  // All items, each followed by a line break.
  std::string Text() const {
    std::string out;
    for (const auto& s : items_) {
      out += s;
      out += "\r\n";
    }
    return out;
  }
  const std::vector<std::string>& Items() const { return items_; }
  // Empties the stack, giving its items.
  std::vector<std::string> TakeAll() {
    infos_.clear();
    return std::move(items_);
  }
  // Moves every item of other on top of these (other is emptied).
  void Append(TStack& other) {
    items_.insert(items_.end(), std::make_move_iterator(other.items_.begin()),
                  std::make_move_iterator(other.items_.end()));
    infos_.insert(infos_.end(), other.infos_.begin(), other.infos_.end());
    other.Clear();
  }
  void Swap(TStack& other) noexcept {
    items_.swap(other.items_);
    infos_.swap(other.infos_);
  }

 private:
  std::vector<std::string> items_;
  std::vector<const TItemInfo*> infos_;
};

}  // namespace tama
