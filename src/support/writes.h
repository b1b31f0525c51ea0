// Writing files where the security question said they land, and replacing
// whole files without losing the old one. Every command that writes goes
// through these few pieces, so that one mechanism holds for all of them.
//
// A *place* is an absolute native path whose folders are real folders (no
// link among them): WritePlace gives it for a name a program writes to (the
// links of its existing part followed, a link at the last component too, so
// the question is about the file that really changes); EntryPlace gives it
// for a name a command makes an entry at (a copy, an unpacked member, a
// link): the last component is not followed, an existing link there is
// replaced like any file.
//
// Writes reach the folder of their place from the root one component at a
// time without following a link (openat with O_NOFOLLOW). A link made or
// changed after the question therefore cannot send the bytes elsewhere: the
// write fails instead.
//
// A whole file is replaced through a temporary file in the same folder,
// named after the target (PartPrefix) and locked while it is written, that
// takes the target's name when it is complete (a rename replaces a link, it never follows one). Until then
// the old file is untouched; a failed write leaves it as it was and removes
// the temporary file. A replaced file keeps its permission bits (and owner,
// where the process may give it); its data reach the disk before the rename,
// so a crash leaves the old file or the new one, never a mixture.
#pragma once
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace tama::support {

// The place a write of the native name lands (see above).
std::string WritePlace(std::string_view native);
// The place an entry of that name is made at: its folder's place and the
// last component as written.
std::string EntryPlace(std::string_view native);

// Some component of the native path is named security.ini (any letter case).
bool HasSecurityIniComponent(std::string_view native);

// A folder held open, reached without following a link. Movable, not
// copyable; closed when it goes.
class TFolder {
 public:
  TFolder() = default;
  ~TFolder();
  TFolder(TFolder&& other) noexcept;
  TFolder& operator=(TFolder&& other) noexcept;
  TFolder(const TFolder&) = delete;
  TFolder& operator=(const TFolder&) = delete;

  // Opens the folder of an absolute native path whose components are real
  // folders. False with errno set (ENOTDIR when a link or a file is on the
  // way, ENOENT when a folder is missing).
  bool Open(std::string_view absoluteFolder);
  // Opens the sub-folder `name` (one component), never through a link;
  // `create` makes it first when it is missing (never one named
  // security.ini: EPERM).
  bool OpenSub(std::string_view name, bool create, TFolder& out) const;
  int Fd() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// One component a file may be made under: not empty, ".", ".." and without "/".
bool IsPlainComponent(std::string_view name);

// A whole file replaced through a temporary file beside it.
class TReplaceFile {
 public:
  TReplaceFile() = default;
  ~TReplaceFile();  // without Commit the temporary file goes
  TReplaceFile(const TReplaceFile&) = delete;
  TReplaceFile& operator=(const TReplaceFile&) = delete;

  // Makes the temporary file for the place (a relative name is taken as
  // WritePlace gives it). False with errno set.
  bool Open(std::string_view place);
  // ... for the entry `name` of an open folder.
  bool OpenIn(const TFolder& folder, std::string_view name);
  // The temporary file, for writing (also at offsets).
  int Fd() const { return fd_; }
  // A name of the temporary file for libraries that open files by name.
  std::string FdPath() const;
  bool Write(std::string_view bytes);
  // The permission bits the file gets instead of those of the file it
  // replaces (or of a new file), less those the process's file-creation
  // mask takes away, as open(2) would give them (never set-id bits).
  void SetMode(mode_t mode) { mode_ = mode & 0777; hasMode_ = true; }
  // Puts the file in the target's place: `replace` false fails (EEXIST)
  // when something of that name exists. False with errno set; the target
  // then keeps what it had.
  bool Commit(bool replace = true);

 private:
  void Drop();
  int dir_ = -1;
  int fd_ = -1;
  std::string name_, temp_;
  mode_t mode_ = 0, created_ = 0666;
  bool hasMode_ = false;
};

// The bytes as the whole new content of the place. False with a reason.
bool ReplaceWholeFile(std::string_view place, std::string_view bytes, std::string& reason);

// Opens the file of a place for writing in it (appending, file handles):
// open(2) flags; O_NOFOLLOW and O_CLOEXEC are added (a relative name is taken
// as WritePlace gives it). Never creates a file named security.ini. -1 with
// errno set.
int OpenAtPlace(std::string_view place, int flags, mode_t mode);

// Makes every missing folder of the place (the existing part must be real
// folders); none named security.ini. False with a reason.
bool MakeFoldersAt(std::string_view place, std::string& reason);

// Makes the entry of the place a symbolic link to `target`, beside it first
// and then in its place: an existing file or link of that name is replaced,
// a folder is not. False with a reason.
bool MakeLinkAt(std::string_view place, const std::string& target, std::string& reason);

// Makes `name` in `folder` a second name (a hard link) of the file `fromName`
// of `fromFolder`, which must be a plain file (a link there is no file);
// an existing entry `name` is replaced. False with errno set.
bool HardLinkInto(const TFolder& fromFolder, std::string_view fromName, const TFolder& folder, std::string_view name);

// Changes the permission bits of the file of the place (never through a
// link). False with a reason.
bool ChangeModeAt(std::string_view place, mode_t mode, std::string& reason);

// The start of the names of the temporary files of a target named `name`:
// ".tamakazu-part-" and FNV-1a of the name in 16 hexadecimal digits and "-"
// (six random letters follow).
std::string PartPrefix(std::string_view name);

// Removes the temporary files that writers of this target left behind when
// they were killed: this user's that no live writer holds locked.
void RemoveStaleParts(std::string_view place);

// What a copy did besides copying.
struct TCopyReport {
  std::vector<std::string> skipped;  // native sources not copied: named security.ini, or not a file
  std::string failed;                // the native source whose copy failed (the copy stops there)
  std::string reason;
};
// Copies the native source (a file, a link as a link, or a folder with
// everything in it) to the entry `name` of the folder. Entries of that name
// are replaced, never followed; a folder of the copy is never reached
// through a link. False when something failed (the report says what).
bool CopyInto(const TFolder& folder, std::string_view name, const std::string& source, TCopyReport& report);

}  // namespace tama::support
