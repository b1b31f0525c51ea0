// File operations on native paths: folder listings, the file-name wildcard,
// copying, moving, renaming, deleting folder trees and the trash.
// Failures come back as false with a short reason; nothing here raises.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tama::support {

// Writes all n bytes to the descriptor (retrying after interruptions).
bool WriteAll(int fd, const char* p, size_t n);

// One entry of a folder listing.
struct TDirEntry {
  std::string name;  // native (UTF-8)
  bool folder = false;  // a folder, or a link to one
  bool link = false;    // the entry itself is a symbolic link
};

// The entries of a folder without "." and "..", sorted by name without
// regard to case (then by the bytes). False when the folder cannot be read.
bool ListFolder(const std::string& folder, std::vector<TDirEntry>& out);

// The file-name wildcard on Shift-JIS names: "*" any run of characters, "?"
// one character; letters match without regard to case; "*.*" matches every
// name. Every other character stands for itself.
bool FileWildMatch(std::string_view pattern, std::string_view name);
bool HasWildcard(std::string_view sjisName);

// The native file name is "security.ini" in any case.
bool IsSecurityIniNative(std::string_view native);

// Copies a file (its permission bits go along), or a folder with everything
// in it, to the entry `to` (support/writes.h, CopyInto): what is there is
// replaced through a temporary file, a link there is replaced, not followed;
// files named security.ini are not copied. Links are copied as links.
bool CopyTree(const std::string& from, const std::string& to, std::string& reason);
// The path is named security.ini, or is a folder that holds one at any depth
// (links are not entered; a folder that cannot be read counts as holding one).
bool ContainsSecurityIni(const std::string& path, int depth = 0);
// Deletes a file (a link itself, never what it points to) or a folder with
// everything in it; links are never followed. Files named security.ini are
// left in place (so their folders stay too).
bool RemoveTree(const std::string& path, std::string& reason);
// Renames, failing when the destination exists.
bool RenameNoReplace(const std::string& from, const std::string& to, std::string& reason);
// Moves a file or folder, replacing an existing destination file; across
// file systems by copying and deleting. Never a folder that holds a file
// named security.ini, never onto that name.
bool MovePath(const std::string& from, const std::string& to, std::string& reason);
// Creates the folder and every missing parent (MakeFoldersAt of its place:
// none named security.ini).
bool MakeFolders(const std::string& path, std::string& reason);

// Moves a file or folder to the trash of the freedesktop layout: the home
// trash ($XDG_DATA_HOME/Trash, by default ~/.local/share/Trash) for files on
// its file system, else $topdir/.Trash/$uid or $topdir/.Trash-$uid of the
// file's mount. Where no trash can take it, it is deleted for good
// (*deleted is then set). Never a folder that holds a file named security.ini.
bool MoveToTrash(const std::string& path, std::string& reason, bool* deleted = nullptr);

}  // namespace tama::support
