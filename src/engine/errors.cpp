// Run-time errors: the error line, the error log, the error step and warnings.
#include <cstdlib>

#include <algorithm>

#include "engine/source_file.h"
#include "engine/tama.h"
#include "frontend/normalize.h"
#include "sjis/sjis.h"
#include "support/number.h"
#include "support/path.h"

namespace tama {

int TTamaBase::LineNumberOf() {
  if (!cur) return currentRow;
  const char* p = cur;
  while (*p && *p != '\r' && *p != '\n') p += (sjis::IsLead(*p) && p[1]) ? 2 : 1;
  if (!*p) {
    // the last line of a block body cut out of the program: the body knows
    // the source line it ends on
    if (curText && curText->lastLine() > 0 && curText->contains(cur)) currentRow = curText->lastLine();
    return currentRow;
  }
  while (*p == '\r' || *p == '\n') ++p;
  const char* digits = p;
  int value = 0;
  bool any = false;
  while (*p >= '0' && *p <= '9') {
    value = value * 10 + (*p - '0');
    if (value > 100000000) break;
    any = true;
    ++p;
  }
  if (any && *p == ':') currentRow = value;
  (void)digits;
  return currentRow;
}

namespace {
// The file-name part of a path: the text after the last "\", "/" or ":".
std::string_view FilePart(std::string_view path) {
  size_t cut = 0;
  for (size_t i = 0; i < path.size(); i += sjis::CharLen(path, i)) {
    char c = path[i];
    if (c == '\\' || c == '/' || c == ':') cut = i + 1;
  }
  return path.substr(cut);
}
}  // namespace

std::string TTamaBase::FormatErrorLine(std::string_view message) {
  int line = LineNumberOf();
  std::string out = "[エラー] ";
  out += FilePart(programFileName);
  out += '(';
  out += std::to_string(line);
  out += "行目): ";
  out += message;
  return out;
}

void TTamaBase::Raise(std::string_view message) {
  std::string line = FormatErrorLine(message);
  errorLog.AddLine(line);
  throw ETama(line);
}

void TTamaBase::Warn(std::string_view message) {
  int line = LineNumberOf();
  std::string out = "[注　意] ";
  out += FilePart(programFileName);
  out += '(';
  out += std::to_string(line);
  out += "行目): ";
  out += message;
  errorLog.AddLine(out);
  if (debugFlag) {
    errorShown = true;
    host.errorPlace = EditorErrorLine(out, true);
    if (host.ShowErrorDialog(errorLog.Text()) == THost::TErrorAnswer::kStop) {
      stopFlag = true;
      StopCursor();
    }
  }
}

void TTamaBase::ErrorStep(const std::exception& e) {
  std::string message = e.what();
  ErrorMessageWord().SetValue(message);
  // An error before the handler has run a single sentence of its own since the
  // last jump to it would only jump there again, for ever: it is reported as
  // if no handler were set.
  const bool handlerFailing = handlerEntered && sentencesDone == handlerMark;
  if (errorHandler && !handlerFailing) {
    if (errorHandler->Kind == wkLabel && errorHandler->Link) {
      errorPos = Here();
      Jump(errorHandler->Link);
      handlerEntered = true;
      handlerMark = sentencesDone;
      return;
    }
    // a handler that is not a label: report it and take the step as without one
    std::string name = errorHandler->Name;
    errorHandler.reset();
    try {
      Raise("未定義のラベル\"" + name + "\"に、ジャンプしようとしました。");
    } catch (const ETama&) {
    }
  }
  if (warnFlag) {
    if (errorLog.Blank()) errorLog.Assign(FormatErrorLine(message) + "\r\n特定できないシステムエラーです(ToT)");
    errorShown = true;
    host.errorPlace = EditorErrorLine(message);
    switch (host.ShowErrorDialog(errorLog.Text())) {
      case THost::TErrorAnswer::kContinue:
        return;
      case THost::TErrorAnswer::kDebug:
        if (debugDialog && debugDialog(*this)) CloseRun();
        return;
      case THost::TErrorAnswer::kStop:
        stopFlag = true;
        StopCursor();
        return;
    }
  }
}

// ---- the line for editors ----

namespace {

// The first token of the sentence at p: past blanks, line breaks and row prefixes.
const char* FirstToken(const TText& text, const char* p) {
  const char* end = text.end();
  for (;;) {
    while (p < end && (*p == ' ' || *p == '\t' || *p == ',' || *p == '\xA4')) ++p;
    if (p < end && (*p == '\r' || *p == '\n')) {
      while (p < end && (*p == '\r' || *p == '\n')) ++p;
      const char* d = p;
      while (d < end && sjis::IsDigit(*d)) ++d;
      if (d > p && d < end && *d == ':') p = d + 1;
      continue;
    }
    return p;
  }
}

// The 1-based source line of a position of a program text or block body:
// the row prefix of its line (outside literals), else, in a body cut out of a
// line, the body's last line less the line breaks after the position.
int SourceLineOf(const TText& text, const char* p) {
  const char* q = text.begin();
  int base = -1, breaks = 0;
  bool inDouble = false, inBack = false;
  while (q < p) {
    const char c = *q;
    if (sjis::IsLead(c) && q + 1 < text.end()) {
      q += 2;
      continue;
    }
    if (c == '"' && !inBack) {
      inDouble = !inDouble;
    } else if (c == '\\' && inDouble) {
      ++q;
    } else if (c == '`' && !inDouble) {
      inBack = !inBack;
    } else if (c == '\r') {
      if (q + 1 < text.end() && q[1] == '\n') ++q;
      ++breaks;
      if (!inDouble && !inBack) {
        const char* d = q + 1;
        int n = 0;
        while (d < text.end() && sjis::IsDigit(*d) && n < 100000000) n = n * 10 + (*d++ - '0');
        if (d > q + 1 && d < text.end() && *d == ':') {
          base = n;
          breaks = 0;
        }
      }
    }
    ++q;
  }
  if (base >= 0) return base + 1 + breaks;
  if (text.lastLine() == 0) return 1 + breaks;
  int after = 0;
  for (const char* r = p; r < text.end(); ++r)
    if (*r == '\r') ++after;
  return std::max(1, text.lastLine() - after);
}

// The message of an error line: the prefixes of the error line and of the
// wrap of a command's error taken off.
std::string_view BareMessage(std::string_view m) {
  static constexpr std::string_view kWrap = "システム命令実行中のエラー。理由は,", kError = "[エラー] ",
                                    kWarning = "[注　意] ";
  for (int i = 0; i < 8; ++i) {
    if (m.substr(0, kError.size()) == kError || m.substr(0, kWarning.size()) == kWarning) {
      const size_t close = m.find("行目): ");
      if (close == std::string_view::npos) break;
      m.remove_prefix(close + std::string_view("行目): ").size());
      continue;
    }
    if (m.substr(0, kWrap.size()) == kWrap) {
      m.remove_prefix(kWrap.size());
      continue;
    }
    break;
  }
  while (!m.empty() && (m.back() == '\r' || m.back() == '\n')) m.remove_suffix(1);
  return m;
}

// The source line and, under it, a caret under the character at `column`
// (1-based), padded as a terminal shows the line (a double-byte character is
// two columns wide, a tab stays a tab).
std::string CaretLines(std::string_view line, size_t column) {
  std::string caret;
  size_t col = 1;
  for (size_t i = 0; i < line.size() && col < column; i += sjis::CharLen(line, i), ++col) {
    if (line[i] == '\t') caret += '\t';
    else caret.append(sjis::CharLen(line, i) == 2 ? 2 : 1, ' ');
  }
  return std::string(line) + "\r\n" + caret + "^";
}

}  // namespace

std::string TTamaBase::EditorErrorLine(std::string_view errorLine, bool warning) {
  // the sentence: the running one when it belongs to a file; inside a text
  // run from a value (たまかずする), the sentence of the file that ran it
  auto isFile = [this](const std::string& name) {
    return std::find(sourceFileNames.begin(), sourceFileNames.end(), name) != sourceFileNames.end();
  };
  std::string file = programFileName;
  const TSentenceMark* mark = &sentenceMark;
  if (!isFile(file)) {
    for (const TNested* n = innermostNested; n; n = n->Outer()) {
      if (isFile(n->OuterFileName())) {
        file = n->OuterFileName();
        mark = &n->OuterMark();
        break;
      }
    }
  }
  int line = 0;
  const TText* text = nullptr;
  const char* item = nullptr;
  if (mark->text && mark->sentence && mark->text->contains(mark->sentence)) {
    text = mark->text.get();
    line = SourceLineOf(*text, FirstToken(*text, mark->sentence));
    item = mark->item && text->contains(mark->item) ? mark->item : FirstToken(*text, mark->sentence);
  } else if (cur && curText && curText->contains(cur)) {
    // no sentence has begun (an error while the program is prepared): the
    // cursor's own line
    text = curText.get();
    item = cur;
    line = SourceLineOf(*text, item);
  } else {
    line = currentRow;
  }
  // an included file named relative to the program's folder: named as the
  // program was, so that the editor finds it from where the run began
  std::string shown = file;
  if (!sourceFileNames.empty() && file != sourceFileNames.front() && !support::IsAbsoluteName(file)) {
    shown = std::string(support::PathPart(sourceFileNames.front())) + file;
  }
  std::string out = shown + ":" + std::to_string(std::max(line, 1)) + ": " + (warning ? "警告" : "エラー") + ": ";
  // one line: a message that lists items on lines of its own is joined
  const std::string_view m = BareMessage(errorLine);
  for (size_t i = 0; i < m.size(); i += sjis::CharLen(m, i)) {
    if (m[i] == '\r' || m[i] == '\n') {
      if (m[i] == '\r' && i + 1 < m.size() && m[i + 1] == '\n') ++i;
      out += ' ';
    } else {
      out.append(m, i, sjis::CharLen(m, i));
    }
  }
  if (!debugFlag || !text || !item) return out;
  // the source line with a caret under the item: the file read again and
  // mapped from its canonical text back to what the user wrote
  std::string source;
  if (!sourceFileNames.empty() && file == sourceFileNames.front()) {
    source = sourceText;
  } else if (ReadSourceFile(support::NativePath(file), source) == TSourceRead::kOk) {
    source = JoinLinesCrLf(source);
  } else {
    return out;
  }
  std::string canonical = source;
  frontend::TSourceMap map;
  try {
    frontend::NormalizeSource(canonical, &map);
  } catch (const frontend::TNormalizeError&) {
    return out;
  }
  const int itemLine = SourceLineOf(*text, item);
  // the item's line of the canonical text
  size_t lineStart = 0;
  for (int l = 1; l < itemLine; ++l) {
    const std::string prefix = "\r\n" + std::to_string(l) + ":";
    const size_t at = canonical.find(prefix, lineStart);
    if (at == std::string::npos) return out;
    lineStart = at + prefix.size();
  }
  const size_t lineEnd = std::min(canonical.find('\r', lineStart), canonical.size());
  // the item's place in that line: the text around it in its own text (a
  // block body holds a copy of part of the line)
  const char* from = item;
  while (from > text->begin() && from[-1] != '\n' && from[-1] != ':') --from;
  if (from > text->begin() && from[-1] == ':') {
    const char* d = from - 1;
    while (d > text->begin() && sjis::IsDigit(d[-1])) --d;
    if (!(d > text->begin() && d[-1] == '\n')) from = item;  // a colon of the line itself
  }
  const char* to = item;
  while (to < text->end() && *to != '\r' && *to != '\n') to += sjis::CharLenZ(to);
  const std::string around(from, to);
  const size_t found = std::string_view(canonical).substr(lineStart, lineEnd - lineStart).find(around);
  if (found == std::string_view::npos) return out;
  const size_t canonicalAt = lineStart + found + static_cast<size_t>(item - from);
  const size_t sourceAt = map.origin[std::min(canonicalAt, map.origin.size() - 1)];
  size_t sourceLineStart = source.rfind('\n', sourceAt == 0 ? 0 : sourceAt - 1);
  sourceLineStart = sourceLineStart == std::string::npos || sourceAt == 0 ? 0 : sourceLineStart + 1;
  size_t sourceLineEnd = source.find('\r', sourceLineStart);
  if (sourceLineEnd == std::string::npos) sourceLineEnd = source.size();
  size_t column = 1;
  for (size_t i = sourceLineStart; i < sourceAt && i < sourceLineEnd; i += sjis::CharLen(source, i)) ++column;
  return out + "\r\n" +
         CaretLines(std::string_view(source).substr(sourceLineStart, sourceLineEnd - sourceLineStart), column);
}

}  // namespace tama
