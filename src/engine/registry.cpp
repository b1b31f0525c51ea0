// Registration of the whole vocabulary at the start of every run: the commands
// of every family, the system words with their initial values, the main
// window's object word.
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "engine/system_words.h"
#include "engine/tama.h"
#include "frontend/normalize.h"
#include "sjis/convert.h"
#include "sjis/sjis.h"

namespace tama {

namespace {

// Appends "/" unless the text is empty or already ends with one, so an empty folder stays empty
// instead of becoming "/".
std::string WithSlash(std::string s) {
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}

std::string HomeDir() {
  const char* h = std::getenv("HOME");
  return h ? h : "";
}

// A folder of the freedesktop user-dirs file ("XDG_DESKTOP_DIR" ...), when it exists.
std::string UserDir(const char* key, const char* fallback) {
  std::string home = HomeDir();
  std::string path;
  const char* cfg = std::getenv("XDG_CONFIG_HOME");
  std::string file = (cfg && *cfg ? std::string(cfg) : home + "/.config") + "/user-dirs.dirs";
  std::ifstream in(file);
  std::string line;
  // Every line that starts with the key is read, so when the key appears more than once the last
  // quoted value wins.
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) != 0) continue;
    size_t q1 = line.find('"'), q2 = line.rfind('"');
    if (q1 == std::string::npos || q2 <= q1) continue;
    path = line.substr(q1 + 1, q2 - q1 - 1);
    // A value such as "$HOME/Desktop" becomes the home folder followed by "/Desktop"; the 5 bytes
    // of "$HOME" are replaced.
    if (path.rfind("$HOME", 0) == 0) path = home + path.substr(5);
  }
  // The fallback under the home folder is used only when no quoted value was found and HOME is
  // set.
  if (path.empty() && !home.empty()) path = home + "/" + fallback;
  // A folder that does not exist yields an empty value rather than a path.
  if (path.empty() || access(path.c_str(), F_OK) != 0) return {};
  return sjis::Utf8ToSjisLossy(WithSlash(path));
}

// If uname fails, the result is "Linux". Otherwise the release is cut after the digits that follow
// its first dot, so sysname "Linux" with release "5.15.0-91" gives "Linux 5.15".
std::string OsName() {
  struct utsname u;
  if (uname(&u) != 0) return "Linux";
  std::string rel = u.release;
  size_t dot = rel.find('.');
  if (dot != std::string::npos) {
    size_t dot2 = rel.find_first_not_of("0123456789", dot + 1);
    rel = rel.substr(0, dot2);
  }
  return std::string(u.sysname) + " " + rel;
}

}  // namespace

// Picks the index k of the program's own argument. With defaultFile it is 0. Otherwise runtimeMode
// adds 2 and an unpacked source adds 1, so runtime mode with an unpacked source gives k = 3. The
// value is every argument from k on, joined with CR LF. programPath and programFolder are set from
// argument k, or cleared when there are fewer arguments.
std::string TTamaBase::BuildCommandLineValue() {
  size_t k;
  if (defaultFile) {
    k = 0;
  } else {
    k = (runtimeMode ? 2 : 0) + (packedSource ? 0 : 1);
  }
  std::string value;
  if (k < commandLine.size()) {
    programPath = commandLine[k];
    // the folder part, found by character so that a trail byte is never taken for "\"
    size_t cut = std::string::npos;
    // The loop steps by whole Shift-JIS characters. The cut keeps the last separator, so
    // "dir/prog" gives the folder "dir/".
    for (size_t i = 0; i < programPath.size(); i += sjis::CharLen(programPath, i))
      if (programPath[i] == '/' || programPath[i] == '\\' || programPath[i] == ':') cut = i;
    programFolder = cut == std::string::npos ? std::string() : programPath.substr(0, cut + 1);
    for (size_t i = k; i < commandLine.size(); ++i) {
      if (i > k) value += "\r\n";
      value += commandLine[i];
    }
  } else {
    programPath.clear();
    programFolder.clear();
  }
  return value;
}

// Commands are stored under their folded names as read-only words. This must run before the
// system-word loop, because kProgramFolder reads the programFolder that BuildCommandLineValue
// sets.
void TTamaBase::RegisterWords(const std::vector<const TCommandFamily*>& families) {
  for (const TCommandFamily* f : families) {
    for (size_t i = 0; i < f->count; ++i) {
      const TCommandDef& d = f->defs[i];
      words.Add(std::make_shared<THashNode>(FoldOkurigana(d.name), true, TPos{}, wkCommand, d.id, "", "", d.pattern));
    }
  }
  const std::string commandLineValue = BuildCommandLineValue();
  const char* tmp = std::getenv("TMPDIR");
  for (const TSystemWordDef& d : SystemWordDefs()) {
    std::string value = d.initial;
    std::string tag = d.typeText;
    switch (d.computed) {
      case TComputed::kNone: break;
      // fixed defaults of the usual desktop colours, as 0x00BBGGRR
      case TComputed::kColorMenu: value = "15790320"; break;
      case TComputed::kColorBackground: value = "10841658"; break;
      case TComputed::kColorActiveCaption: value = "13743257"; break;
      case TComputed::kColorInactiveCaption: value = "14405055"; break;
      case TComputed::kColorHighlight: value = "14120960"; break;
      case TComputed::kCommandLine: value = commandLineValue; break;
      case TComputed::kProgramFolder: value = programFolder; break;
      // The runtime folder is runtimePath up to and including its last "/", or empty when it has
      // none.
      case TComputed::kRuntimeFolder: {
        std::string folder = runtimePath;
        size_t cut = folder.rfind('/');
        value = cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);
        break;
      }
      case TComputed::kDesktopFolder: value = UserDir("XDG_DESKTOP_DIR", "Desktop"); break;
      case TComputed::kDocumentsFolder: value = UserDir("XDG_DOCUMENTS_DIR", "Documents"); break;
      case TComputed::kTempFolder:
        value = sjis::Utf8ToSjisLossy(WithSlash(tmp && *tmp ? tmp : "/tmp"));
        break;
      case TComputed::kOsName: value = OsName(); break;
      case TComputed::kScreenWidth:
      case TComputed::kScreenHeight: value = host.Headless() ? "0" : "0"; break;
      default: value.clear(); break;  // folders Linux does not have
    }
    auto node = std::make_shared<THashNode>(d.name, d.readOnly, TPos{}, wkVariable, -1, std::move(tag), std::move(value), "");
    words.Add(std::move(node));
  }
  words.Add(std::make_shared<THashNode>(kMainWindowWord, true, TPos{}, wkObject, kMainWindowObject, kMainWindowTag, "", ""));
  // The list is cleared first, so running again does not duplicate the folded property names.
  foldedProperties.clear();
  for (const char* name : PropertyNames()) foldedProperties.push_back(FoldOkurigana(name));
  // Runs only after every command, system word and the main window word are in the table. The
  // resetObjects callback is called only when one is set.
  BindQuickRefs();
  if (resetObjects) resetObjects(*this);
}

// Every run starts from an empty word table and a normalized copy of sourceText. On a normalize
// error, currentRow is set to the error's row before Raise. The normalized text then becomes the
// only source text, its labels are collected, and the cursor is placed at its start.
TTextRef TTamaBase::PrepareRun(const std::vector<const TCommandFamily*>& families) {
  words.Clear();
  RegisterWords(families);
  std::string text = sourceText;
  try {
    frontend::NormalizeSource(text);
  } catch (const frontend::TNormalizeError& e) {
    currentRow = e.row();
    Raise(e.what());
  }
  TTextRef main = MakeText(text);
  sourceTexts.assign(1, main);
  sourceFileNames.clear();
  CollectLabels(main, programFileName);
  Jump({main, main->begin()});
  return main;
}

}  // namespace tama
