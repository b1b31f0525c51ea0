// Binding the items of a sentence to a command's pattern, dispatch by id, and
// the operations handlers take their arguments with.
#include "frontend/scanner.h"
#include "engine/resolve.h"
#include "engine/tama.h"
#include "support/number.h"

namespace tama {

namespace {

std::string_view Tail(std::string_view item, size_t len) {
  return item.size() <= len ? item : item.substr(item.size() - len);
}

constexpr size_t kMaxArgs = 5000;

}  // namespace

void TTamaBase::BindArguments(THashNode& word) {
  const std::vector<std::string>& slots = word.Slots();
  const size_t n = slots.size();
  if (n == args.Count() + 1) {
    args.Insert(0, positional ? std::string("それ") : std::string("それ") + slots[0]);
    omitted = true;
  } else {
    omitted = false;
  }
  if (n > args.Count())
    Raise("\"" + word.Name + "\"命令の引数に誤りがあります。\"" + word.Pattern() +
          "\"の形式で指定してください。引数が少ないです。");
  if (n == 0) {
    if (args.Count() > kMaxArgs) Raise("スタックが一杯になりました。ラベルなどに再帰呼び出しがないか確認！");
    return;
  }
  // slots are filled from the last one; each takes the nearest acceptable item from the top
  struct TKept {
    std::string text;
    const TItemInfo* info = nullptr;
  };
  TKept kept[8];
  std::vector<TKept> many;
  TKept* out = kept;
  if (n > 8) {
    many.resize(n);
    out = many.data();
  }
  for (size_t k = n; k-- > 0;) {
    const std::string& particle = slots[k];
    const std::span<const std::string> items = args.View();
    size_t taken = items.size();
    if (positional) {
      if (!items.empty()) taken = items.size() - 1;
    } else {
      for (size_t i = items.size(); i-- > 0;) {
        if (ParticleMatches(Tail(items[i], particle.size()), particle)) {
          taken = i;
          break;
        }
      }
    }
    if (taken == items.size())
      Raise("\"" + word.Name + "\"命令の引数に誤りがあります。\"" + word.Pattern() + "\"の形式で指定してください。\"" +
            particle + "\"");
    TKept& arg = out[k];
    arg.text = args.Take(taken, arg.info);
    bool strip = positional ? ParticleMatches(Tail(arg.text, particle.size()), particle) : true;
    if (strip) arg.text.resize(arg.text.size() >= particle.size() ? arg.text.size() - particle.size() : 0);
  }
  for (size_t k = 0; k < n; ++k) args.Push(std::move(out[k].text), out[k].info);
  if (args.Count() > kMaxArgs) Raise("スタックが一杯になりました。ラベルなどに再帰呼び出しがないか確認！");
}

void TTamaBase::CallCommand(THashNode& word) {
  if (word.Kind == wkDllFunction) {
    CallImported(word);
    return;
  }
  BindArguments(word);
  const int id = word.Id;
  try {
    TCommandHandler h = (id >= 0 && static_cast<size_t>(id) < handlers.size()) ? handlers[id] : nullptr;
    if (!h) Raise("\"" + word.Name + "\":たまかず命令のリンク切れ。作者へ報告を！");
    h(*this, id);
  } catch (const std::exception& e) {
    Raise(std::string("システム命令実行中のエラー。理由は,") + e.what());
  }
}

void TTamaBase::CallImported(THashNode& word) {
  if (!callImported) Raise("\"" + word.Name + "\":たまかず命令のリンク切れ。作者へ報告を！");
  BindArguments(word);
  callImported(*this, word);
}

std::string TTamaBase::PopArgText() { return args.Pop(); }

std::string TTamaBase::PopArgValue() {
  const TItemInfo* info;
  std::string text = args.Pop(info);
  return ArgValue(text, info);
}

std::string TTamaBase::ArgValue(std::string_view text, const TItemInfo* info) {
  if (info && info->kind == TItemInfo::kForm) {
    // a parenthesised text read once (with its particle or a part of it
    // after it, which the reading passes over)
    if (text.size() >= info->argLen) return EvaluateValue(text, info->form).text;
    return EvaluateText(text);
  }
  if (info) {
    TValue v;
    if (KnownValue(text, *info, v)) {
      curTag = std::move(v.tag);
      return std::move(v.text);
    }
  }
  return EvaluateText(text);
}

bool TTamaBase::KnownValue(std::string_view text, const TItemInfo& info, TValue& out) {
  switch (info.kind) {
    case TItemInfo::kForm:
      return false;
    case TItemInfo::kValue:
      // the literal or number whole, with nothing or a part of its particle
      // after it (which the reading of the value passes over)
      if (text.size() < info.argLen) return false;
      out = info.value;
      return true;
    case TItemInfo::kWord: {
      // a word read as a value: a variable's value, a dictionary's text, or
      // the word itself when it names none; a word that runs program code
      // when read, or that reads an item after it (…の), is read the usual way
      if (text.empty() || frontend::EndsWithChar(text, kw::kNo)) return false;
      if (text[0] == '"' || text[0] == '`' || text[0] == '$' || text[0] == '(' || text[0] == '-' ||
          sjis::IsDigit(text[0]))
        return false;
      const THashNodeRef* slot = info.word.Find(words, text, false);
      if (!slot) {
        out.text.assign(text);
        SetTag(out.tag, kTagString);
        return true;
      }
      const THashNode& n = **slot;
      if (n.Kind == wkVariable) {
        out.text = n.Value();
        out.tag = n.Tag;
        return true;
      }
      if (n.Kind == wkHash) {
        out.text = n.Dict ? n.Dict->DumpText() : std::string();
        SetTag(out.tag, kTagString);
        return true;
      }
      return false;
    }
  }
  return false;
}

long double TTamaBase::PopArgNumber() { return TextToNumber(PopArgValue()); }

THashNodeRef TTamaBase::PopWordArgRef(bool create) {
  std::string name = PopArgText();
  if (name.size() >= 2 && name.front() == '`' && name.back() == '`') name = name.substr(1, name.size() - 2);
  THashNodeRef node = words.FindRef(name, false);
  if (node) return node;
  if (!create) Raise("オブジェクト\"" + name + "\"が特定できません。");
  node = std::make_shared<THashNode>(name, false, frames.FrameCount(), "");
  AddWord(node);
  return node;
}

THashNode& TTamaBase::PopWordArg(bool create) { return *PopWordArgRef(create); }

}  // namespace tama
