/*
 * Carries out the security policy of security.h. AskSecurity and AskSecurityAt turn each target
 * into a native place, FactsOf sorts each place as a security.ini, a wildcard or a place inside
 * the folders, and SecurityVerdict turns the level and those facts into a verdict. Ask merges the
 * verdicts of all targets and, when a question is due, puts it to the host; the answer may change
 * the level for the rest of the run. The level is kept in t.securityLevel, where a negative value
 * means not yet read, and LoadSecurityLevel reads it on first need. security.ini files are guarded
 * by name and also by hard link to the files the run-time reads.
 */
#include "engine/security.h"

#include "support/ini.h"

#include <sys/stat.h>

#include <vector>

#include "engine/files_state.h"
#include "engine/tama.h"
#include "sjis/lcmap.h"
#include "support/fileops.h"
#include "support/path.h"
#include "support/writes.h"

namespace tama {

namespace {

// Set by FactsOf. For a wildcard target only the name check runs, so `inside` stays false.
struct TTargetFacts {
  bool securityIni = false;
  bool wildcard = false;
  bool inside = false;
};

// The security.ini files the run-time reads for this program.
std::vector<std::string> ReadSecurityInis(TTamaBase& t) {
  // The same two files LoadSecurityLevel reads: the program folder's file (with its letter case
  // matched), then the run-time folder's file, which is added only when the run-time path has a
  // folder part.
  std::vector<std::string> out = {support::MatchCase(ProgramFolderReal(t) + "security.ini")};
  std::string runtimeFolder(support::PathPart(t.runtimePath));
  if (!runtimeFolder.empty()) out.push_back(support::NativePath(runtimeFolder + "security.ini"));
  return out;
}

bool InsidePlace(TTamaBase& t, std::string_view place) {
  const std::string& base = ProgramFolderReal(t);
  if (support::IsInsideFolder(base, place)) return true;
  const std::string& temp = Files(t).tempFolder;
  // The temporary folder is resolved as `place` was, so that a link in its path does not keep a
  // place inside it from matching. An empty temp folder counts as no folder.
  return !temp.empty() && support::IsInsideFolder(support::RealPathOfExistingPart(temp), place);
}

TTargetFacts FactsOf(TTamaBase& t, std::string_view target, std::string_view place) {
  TTargetFacts f;
  f.wildcard = target.find('*') != std::string_view::npos;
  f.securityIni = support::IsSecurityIniName(target) || support::HasSecurityIniComponent(support::ToNativePath(target));
  // A wildcard names no single place, so its place is neither looked up for hard links nor checked
  // for being inside. At level mid a wildcard is therefore always asked about.
  if (f.wildcard) return f;
  if (IsSecurityIniPlace(t, place)) f.securityIni = true;
  f.inside = InsidePlace(t, place);
  return f;
}

// The line given to the host for the case where the question cannot be answered. It holds the
// program file name, the current line number and the target.
std::string UnansweredLine(TTamaBase& t, std::string_view target) {
  std::string out = "[注　意] ";
  out += support::FileNamePart(t.programFileName);
  out += '(';
  out += std::to_string(t.LineNumberOf());
  out += "行目): セキュリティの確認に答えられないため、\"";
  out += target;
  out += "\"への操作をしませんでした。";
  return out;
}

}  // namespace

TSecurityVerdict SecurityVerdict(int level, bool securityIni, bool wildcard, bool inside) {
  // The order decides the result: level high refuses before the security.ini check, so it stays
  // silent even about security.ini. For example, level 1 with a wildcard target inside the folder
  // gives kAsk, and level 0 with any target that is not security.ini gives kAllow.
  if (level >= 2) return TSecurityVerdict::kRefuse;
  if (securityIni) return TSecurityVerdict::kRefuseSecurityIni;
  if (!wildcard && inside) return TSecurityVerdict::kAllow;
  if (level != 1) return TSecurityVerdict::kAllow;
  return TSecurityVerdict::kAsk;
}

std::string SecurityPlace(std::string_view target) {
  return support::RealPathOfExistingPart(support::NativePath(target));
}

bool SecurityInside(TTamaBase& t, std::string_view target) {
  if (target.find('*') != std::string_view::npos) return false;
  return InsidePlace(t, SecurityPlace(target));
}

bool IsSecurityIniPlace(TTamaBase& t, std::string_view native) {
  if (support::HasSecurityIniComponent(native)) return true;
  // a second name of a security.ini the run-time reads: writing in it would
  // change that file
  struct stat st;
  // lstat does not follow a link at the name itself, so a symbolic link is not a regular file and
  // is passed. A file with only one name can only be an ini by its own name, and the component
  // check above already covers that.
  if (lstat(std::string(native).c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink < 2) return false;
  for (const std::string& ini : ReadSecurityInis(t)) {
    struct stat other;
    // The ini is matched by device and inode. An ini that does not exist fails stat and is
    // skipped.
    if (stat(ini.c_str(), &other) == 0 && other.st_dev == st.st_dev && other.st_ino == st.st_ino) return true;
  }
  return false;
}

void WarnSecurityIniSkipped(TTamaBase& t, const std::vector<std::string>& names) {
  if (names.empty()) return;
  // One log line is written for each skipped name, but the host's warning dialog is shown only
  // once per call. An empty list does neither.
  for (const std::string& name : names)
    t.Warn("\"" + name + "\"は、\"security.ini\"に関わるため、書き込みませんでした。");
  if (t.securityLevel < 0) LoadSecurityLevel(t);
  // The level is loaded first when it is unknown, so that level high stays silent here as it does
  // in Ask.
  if (t.securityLevel < 2) t.host.Warning("このプログラムは、\"security.ini\"を、操作出来ません！", "セキュリティの警告");
}

namespace {

struct TAskedTarget {
  std::string_view target;
  std::string place;
  // the command writes exactly at `place` (AskSecurityAt): the question may
  // name it; the places of the other questions follow a link at the end
  // that the command may not (a deleted or renamed link goes itself)
  bool exact = false;
};

bool Ask(TTamaBase& t, const std::vector<TAskedTarget>& targets, std::string_view message) {
  if (t.securityLevel < 0) LoadSecurityLevel(t);
  // Level high refuses before any target is looked at, without a warning or a question. True
  // always means refused.
  if (t.securityLevel >= 2) return true;
  TSecurityVerdict verdict = TSecurityVerdict::kAllow;
  std::string_view asked, askedPlace;
  for (const auto& [target, place, exact] : targets) {
    TTargetFacts f = FactsOf(t, target, place);
    TSecurityVerdict v = SecurityVerdict(t.securityLevel, f.securityIni, f.wildcard, f.inside);
    // A refusal from any target ends the loop and wins over an earlier kAsk.
    if (v == TSecurityVerdict::kRefuseSecurityIni || v == TSecurityVerdict::kRefuse) {
      verdict = v;
      break;
    }
    // Only the first target that needs asking is named in the question. Its place is kept only for
    // an exact target from AskSecurityAt. For example, with a source inside the folder and a
    // destination outside it at level mid, the question names the destination.
    if (v == TSecurityVerdict::kAsk && verdict == TSecurityVerdict::kAllow) {
      verdict = v;
      asked = target;
      if (exact) askedPlace = place;
    }
  }
  switch (verdict) {
    case TSecurityVerdict::kAllow: return false;
    case TSecurityVerdict::kRefuse: return true;
    case TSecurityVerdict::kRefuseSecurityIni:
      t.host.Warning("このプログラムは、\"security.ini\"を、操作出来ません！", "セキュリティの警告");
      return true;
    case TSecurityVerdict::kAsk: break;
  }
  // The user answers about the place that really changes: when a link (at
  // the end or on the way) sends the change elsewhere than the name reads,
  // the question and the line of a refusal name that place too.
  std::string question(message), unanswered = UnansweredLine(t, asked);
  // The real place is added only for an exact, non-wildcard target whose resolved place differs
  // from the absolute form of its name, which is the case when a link redirects it.
  if (asked.find('*') == std::string_view::npos && !askedPlace.empty() &&
      askedPlace != support::AbsolutePath(support::NativePath(asked))) {
    const std::string where = "（実際の場所: " + support::FromNativePath(askedPlace) + "）";
    question += where;
    unanswered += where;
  }
  switch (t.host.AskSecurity(question, unanswered)) {
    case THost::TSecurityAnswer::kYes: return false;
    // "Yes to all" lowers the level to low, so later questions in this run allow without asking.
    // "No to all" raises it to high, so later questions refuse silently.
    case THost::TSecurityAnswer::kAllYes: t.securityLevel = 0; return false;
    case THost::TSecurityAnswer::kAllNo: t.securityLevel = 2; return true;
    case THost::TSecurityAnswer::kNo:
    case THost::TSecurityAnswer::kClosed: return true;
  }
  // Any answer outside the listed cases counts as a refusal.
  return true;
}

}  // namespace

bool AskSecurity(TTamaBase& t, std::string_view target, std::string_view message) {
  return AskSecurity(t, {target}, message);
}

bool AskSecurity(TTamaBase& t, std::initializer_list<std::string_view> targets, std::string_view message) {
  std::vector<TAskedTarget> asked;
  // Each target is resolved through SecurityPlace with exact left false, so the question never
  // names a place for these targets. The views in `targets` must stay alive until Ask returns.
  for (std::string_view target : targets) asked.push_back({target, SecurityPlace(target)});
  return Ask(t, asked, message);
}

bool AskSecurityAt(TTamaBase& t, std::string_view target, std::string_view place, std::string_view message) {
  return Ask(t, {{target, std::string(place), true}}, message);
}

int SecurityLevelOfValue(std::string_view value) {
  std::string upper = sjis::ToUpper(value);
  // Only the first character counts after upper-casing: "high" gives 2, "low" gives 0, and an
  // empty value or "mid" gives 1.
  if (upper.empty()) return 1;
  switch (upper[0]) {
    case 'H': return 2;
    case 'L': return 0;
    default: return 1;
  }
}

void LoadSecurityLevel(TTamaBase& t) {
  // Mid is set first, so a missing file, section or key leaves the level at mid. After this call
  // the level is never negative.
  t.securityLevel = 1;
  const std::string& programPath = t.programPath.empty() ? t.programFileName : t.programPath;
  const std::string local = support::MatchCase(ProgramFolderReal(t) + "security.ini");
  std::string value;
  // the first place whose file exists decides (a folder of that name is no file)
  struct stat st;
  // The program folder's file decides whenever it exists as a regular file, even when it lacks the
  // section or key. The run-time folder's file is then not read at all.
  if (stat(local.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    if (ReadIniValue(local, support::FileNamePart(programPath), "security", value))
      t.securityLevel = SecurityLevelOfValue(value);
    return;
  }
  std::string runtimeFolder(support::PathPart(t.runtimePath));
  if (runtimeFolder.empty()) return;
  const std::string shared = support::NativePath(runtimeFolder + "security.ini");
  // Here the section is the whole program path, not only its file name as in the local file.
  if (ReadIniValue(shared, programPath, "security", value)) t.securityLevel = SecurityLevelOfValue(value);
}

bool SecurityRefusesForeignCode(TTamaBase& t) {
  if (t.securityLevel < 0) LoadSecurityLevel(t);
  // Only level high refuses, and no question is put at any level.
  return t.securityLevel >= 2;
}

bool ReadIniValue(const std::string& nativeFile, std::string_view section, std::string_view key, std::string& value) {
  // sections and keys are compared by character: a program path may hold a
  // double-byte character whose second byte is "]"
  return support::ReadIniFile(nativeFile, section, key, value);
}

}  // namespace tama
