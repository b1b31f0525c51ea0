// The security policy: before a command changes a file, a folder, the
// registry or the like, it asks with the target it changes and a message in
// the user's words. Level low allows everything, high refuses everything
// silently, mid lets the user decide about targets outside the program folder
// (and the run-time's private temporary folder). A file named security.ini
// (or a folder of that name on the way) is never allowed at any level.
//
// The question is about the place where the change really lands: the links
// of the target are followed (support/writes.h), and the commands then write
// exactly there without following a link again.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tama {

class TTamaBase;

// The decision before any question is put.
enum class TSecurityVerdict {
  kAllow,
  kAsk,
  kRefuse,            // silently
  kRefuseSecurityIni  // with the warning about security.ini
};
// `level` 0 low, 1 mid, 2 high; `securityIni` the target is a file named
// security.ini; `wildcard` the target contains "*"; `inside` it lies in the
// program folder.
TSecurityVerdict SecurityVerdict(int level, bool securityIni, bool wildcard, bool inside);

// Asks about the target (a program name; relative names count from the
// working folder, where the commands write). True when refused. The level is
// loaded from security.ini on the first question when it is not known.
bool AskSecurity(TTamaBase& t, std::string_view target, std::string_view message);
// One question about several targets (a source and a destination): refused
// when any target is, asked once when any target needs it.
bool AskSecurity(TTamaBase& t, std::initializer_list<std::string_view> targets, std::string_view message);
// The question about a place the command has resolved itself (support/
// writes.h: WritePlace or EntryPlace), so that it writes exactly where the
// question was about; `target` is the program's name for it.
bool AskSecurityAt(TTamaBase& t, std::string_view target, std::string_view place, std::string_view message);

// The native path is one a command must never create, replace, rename or
// delete: a component of it is named security.ini (any letter case), or it
// is a second name (a hard link) of a security.ini the run-time reads.
bool IsSecurityIniPlace(TTamaBase& t, std::string_view native);
// Members, attachments, copies or moves a command skipped because they are,
// or hold, or would make, a file named security.ini: a warning line in the
// log for each, and the warning of the question once (none at level high,
// which refuses silently).
void WarnSecurityIniSkipped(TTamaBase& t, const std::vector<std::string>& names);
inline void WarnSecurityIniSkipped(TTamaBase& t, std::string_view name) {
  WarnSecurityIniSkipped(t, std::vector<std::string>{std::string(name)});
}

// Starting other programs, opening documents with them and importing
// functions of libraries run code that no question can follow. True (refused,
// silently, like every question) at level high; levels low and mid allow them
// without a question. The level is loaded as by AskSecurity.
bool SecurityRefusesForeignCode(TTamaBase& t);

// Sets the level from security.ini: the program folder's file with the
// section named after the program file, else the run-time folder's file with
// the whole program path as the section; mid when neither decides.
void LoadSecurityLevel(TTamaBase& t);
// The level a value of the key "security" gives: H high, L low, otherwise mid.
int SecurityLevelOfValue(std::string_view value);

// The native place a target names: absolute against the working folder, with
// "." and ".." and the links of its existing part followed as the file system
// would follow them.
std::string SecurityPlace(std::string_view target);
// The target lies in the program folder or the run-time's private folder.
bool SecurityInside(TTamaBase& t, std::string_view target);

// One value of an INI file: sections and keys compare without regard to
// case, blanks around keys and values are dropped, a value in double quotes
// loses them. False when the file, the section or the key is missing.
bool ReadIniValue(const std::string& nativeFile, std::string_view section, std::string_view key, std::string& value);

}  // namespace tama
