// The archive module's interface (modules/archive, libtamakazu-archive.so):
// packing and unpacking through the archive library. Paths are native
// (UTF-8); names inside archives are UTF-8 with "/" between folders. Error
// texts are the library's own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tama {

struct TArchiveItem {
  std::string native;  // the file to pack
  std::string name;    // its name in the archive
};

// One member of an archive being unpacked.
struct TArchiveMember {
  enum TKind { kFile, kFolder, kLink, kHardLink, kOther };
  std::string name;  // as stored (UTF-8), "/" between folders
  TKind kind = kFile;
  std::string link;  // kLink: the link's text; kHardLink: the member it is a second name of
  unsigned perm = 0644;
  int64_t mtime = 0;  // seconds
};

// Where the members of an archive go: the run-time decides for each where
// (and whether) it is written.
class IUnpackSink {
 public:
  virtual ~IUnpackSink() = default;
  // A member; true when its bytes are wanted (Data is called until they end).
  virtual bool Begin(const TArchiveMember& member) = 0;
  // False: the rest of the member's bytes are not wanted.
  virtual bool Data(const char* bytes, size_t n) = 0;
  // After every member; false stops the unpacking (the sink keeps why).
  virtual bool End() = 0;
};

class IArchiveBackend {
 public:
  virtual ~IArchiveBackend() = default;
  // Writes a new archive file: format "zip", "7z", "tar", "cpio", "ar" or
  // "raw" (one file alone through the filter); filter "", "gzip", "bzip2",
  // "compress" or "xz".
  virtual bool Pack(const std::string& format, const std::string& filter, const std::string& archive,
                    const std::vector<TArchiveItem>& items, std::string& error) = 0;
  // Reads every member and hands it to the sink, which writes it. A file
  // that is one compressed stream alone is the member `rawName`. False with
  // the library's error (not when the sink stopped).
  virtual bool Unpack(const std::string& archive, const std::string& rawName, IUnpackSink& sink,
                      std::string& error) = 0;
  // The file is an archive of this family ("lha", "cab", "zip", "rar", "tar").
  virtual bool IsFamily(const std::string& archive, const std::string& family) = 0;
  // Rewrites any archive as a gzip-compressed tar file.
  virtual bool ToTarGz(const std::string& archive, const std::string& target, std::string& error) = 0;
};

}  // namespace tama

extern "C" tama::IArchiveBackend* tama_module_archive(const char* buildId);
