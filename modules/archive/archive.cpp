// The archive module: packing and unpacking through libarchive. Names in
// the archives are read and written as UTF-8 (names of ZIP and LHA members
// without the UTF-8 mark are read as Shift-JIS); while the library works,
// the thread's character type is UTF-8 so that its conversions know the
// file system's form.
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/archive_backend.h"

namespace tama::archive {

namespace {

// The UTF-8 character type for the thread while it lives.
class TUtf8Locale {
 public:
  // Makes a "C.UTF-8" character-type locale the calling thread's own through uselocale and keeps
  // the previous one in saved_; when newlocale fails, loc_ stays null, the thread's locale is left
  // as it was and the destructor does nothing.
  TUtf8Locale() {
    loc_ = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (loc_) saved_ = uselocale(loc_);
  }
  // The saved locale is put back before ours is freed, because POSIX does not allow freeing a
  // locale that is still the thread's current one.
  ~TUtf8Locale() {
    if (loc_) {
      uselocale(saved_);
      freelocale(loc_);
    }
  }
  // Copies are deleted because a copy would restore saved_ and free the same loc_ a second time.
  TUtf8Locale(const TUtf8Locale&) = delete;
  TUtf8Locale& operator=(const TUtf8Locale&) = delete;

 private:
  locale_t loc_ = static_cast<locale_t>(0);
  locale_t saved_ = static_cast<locale_t>(0);
};

// Gives the library's last error text for the handle, or the fallback when the handle is null or
// its text is null or empty.
std::string ErrorOf(struct archive* a, const char* fallback) {
  const char* e = a ? archive_error_string(a) : nullptr;
  return e && *e ? e : fallback;
}

// The name split into its components, without empty ones and ".".
std::vector<std::string> Components(const std::string& name) {
  std::vector<std::string> parts;
  size_t i = 0;
  // The `<=` also takes the piece after the last slash. For "a//./b/" the pieces are "a", "", ".",
  // "b" and "", and only "a" and "b" are kept. An empty name makes one empty piece, so the result
  // is an empty vector; i then reaches size + 1 and the loop ends.
  while (i <= name.size()) {
    size_t end = name.find('/', i);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(i, end - i);
    if (!part.empty() && part != ".") parts.push_back(part);
    i = end + 1;
  }
  return parts;
}

// ToTarGz uses this to drop any member whose name has a ".." component anywhere in it.
bool HasDotDot(const std::vector<std::string>& parts) {
  for (const auto& p : parts)
    if (p == "..") return true;
  return false;
}

// Puts single slashes between the components and none at either end, so
// Join(Components("./a//b/")) is "a/b".
std::string Join(const std::vector<std::string>& parts) {
  std::string s;
  for (const auto& p : parts) {
    if (!s.empty()) s += '/';
    s += p;
  }
  return s;
}

// The reader accepts every filter and format the library has. The options make ZIP and LHA member
// names that lack the UTF-8 flag decode as CP932.
struct archive* NewReader() {
  struct archive* a = archive_read_new();
  archive_read_support_filter_all(a);
  archive_read_support_format_all(a);
  archive_read_set_options(a, "zip:hdrcharset=CP932,lha:hdrcharset=CP932");
  return a;
}

class TBackend : public IArchiveBackend {
 public:
  // Writes each item as a regular file named item.name, in order, with its mode bits, size and
  // modification time taken from fstat. It stops at the first failure and fills error with the
  // first message.
  bool Pack(const std::string& format, const std::string& filter, const std::string& archivePath,
            const std::vector<TArchiveItem>& items, std::string& error) override {
    TUtf8Locale utf8;
    struct archive* a = archive_write_new();
    int r = ARCHIVE_OK;
    // hdrcharset=UTF-8 makes ZIP store the names as UTF-8 and mark them as such.
    if (format == "zip") {
      r = archive_write_set_format_zip(a);
      if (r == ARCHIVE_OK) r = archive_write_set_options(a, "zip:hdrcharset=UTF-8");
    } else if (format == "7z") {
      r = archive_write_set_format_7zip(a);
    } else if (format == "tar") {
      // This is ustar headers, with pax extended headers added only for members that ustar cannot
      // describe.
      r = archive_write_set_format_pax_restricted(a);
    } else if (format == "cpio") {
      r = archive_write_set_format_cpio_newc(a);
    } else if (format == "ar") {
      r = archive_write_set_format_ar_svr4(a);
    } else if (format == "raw") {
      r = archive_write_set_format_raw(a);
    } else {
      error = "unknown archive format " + format;
      archive_write_free(a);
      return false;
    }
    // At most one filter applies; a name not listed here, including an empty one, means no
    // compression. Each step runs only while r is still ARCHIVE_OK.
    if (r == ARCHIVE_OK && filter == "gzip") r = archive_write_add_filter_gzip(a);
    if (r == ARCHIVE_OK && filter == "bzip2") r = archive_write_add_filter_bzip2(a);
    if (r == ARCHIVE_OK && filter == "compress") r = archive_write_add_filter_compress(a);
    if (r == ARCHIVE_OK && filter == "xz") r = archive_write_add_filter_xz(a);
    if (r == ARCHIVE_OK) r = archive_write_open_filename(a, archivePath.c_str());
    // Once ok is false no further item is opened, but archive_write_close below still runs.
    bool ok = r == ARCHIVE_OK;
    if (!ok) error = ErrorOf(a, "cannot write the archive");
    std::vector<char> buf(1 << 16);
    for (size_t k = 0; ok && k < items.size(); ++k) {
      const auto& item = items[k];
      // O_CLOEXEC keeps the descriptor out of any child process started meanwhile.
      const int fd = open(item.native.c_str(), O_RDONLY | O_CLOEXEC);
      struct stat st{};
      // Stat is taken from the open descriptor itself, so the size in the header belongs to the
      // same file whose bytes are then read.
      if (fd < 0 || fstat(fd, &st) != 0) {
        if (fd >= 0) close(fd);
        error = item.native + ": " + std::strerror(errno);
        ok = false;
        break;
      }
      struct archive_entry* e = archive_entry_new();
      archive_entry_set_pathname_utf8(e, item.name.c_str());
      archive_entry_set_filetype(e, AE_IFREG);
      // Only the permission bits are kept, so set-id and sticky bits are dropped; the type is
      // always regular file.
      archive_entry_set_perm(e, st.st_mode & 0777);
      archive_entry_set_size(e, st.st_size);
      archive_entry_set_mtime(e, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
      // ARCHIVE_WARN is accepted; only ARCHIVE_FAILED and ARCHIVE_FATAL stop the item.
      if (archive_write_header(a, e) < ARCHIVE_WARN) {
        error = ErrorOf(a, "cannot write an entry");
        ok = false;
      }
      // Reads stop at 0 (end of file); a negative read sets the error, and the n <= 0 test ends
      // the loop.
      while (ok) {
        const ssize_t n = read(fd, buf.data(), buf.size());
        if (n < 0) {
          error = item.native + ": " + std::strerror(errno);
          ok = false;
        }
        if (n <= 0) break;
        if (archive_write_data(a, buf.data(), static_cast<size_t>(n)) < 0) {
          error = ErrorOf(a, "cannot write an entry");
          ok = false;
        }
      }
      // The descriptor and the entry are freed on every way out of the item, failures included.
      close(fd);
      archive_entry_free(e);
    }
    // Close runs even after a failure; its message replaces error only when nothing failed before,
    // so the first error is the one reported.
    if (archive_write_close(a) != ARCHIVE_OK && ok) {
      error = ErrorOf(a, "cannot finish the archive");
      ok = false;
    }
    archive_write_free(a);
    return ok;
  }

  // Walks the members in order, describes each to the sink as a TArchiveMember, then streams its
  // data to the sink for as long as the sink wants it. rawName names the single member of a
  // compressed stream that is no archive.
  bool Unpack(const std::string& archivePath, const std::string& rawName, IUnpackSink& sink,
              std::string& error) override {
    TUtf8Locale utf8;
    struct archive* a = NewReader();
    // Raw is registered after all the others, so it is chosen only when no real format matches; it
    // yields the whole decompressed stream as one member.
    archive_read_support_format_raw(a);
    if (archive_read_open_filename(a, archivePath.c_str(), 1 << 16) != ARCHIVE_OK) {
      error = ErrorOf(a, "cannot open the archive");
      archive_read_free(a);
      return false;
    }
    bool ok = true;
    struct archive_entry* e = nullptr;
    std::vector<char> buf(1 << 16);
    while (ok) {
      const int r = archive_read_next_header(a, &e);
      if (r == ARCHIVE_EOF) break;
      if (r < ARCHIVE_WARN) {
        error = ErrorOf(a, "cannot read the archive");
        ok = false;
        break;
      }
      const bool raw = archive_format(a) == ARCHIVE_FORMAT_RAW;
      // The filter count includes the bottom pass-through filter. A plain uncompressed file
      // therefore reads as raw with a count of 1 and is refused, while a gzip stream has a count
      // of 2 and becomes one member named rawName.
      if (raw && archive_filter_count(a) <= 1) {
        error = "Unrecognized archive format";
        ok = false;
        break;
      }
      TArchiveMember m;
      // The name decoded through the thread's locale comes first; the UTF-8 form is used only when
      // that fails.
      const char* p = archive_entry_pathname(e);
      if (!p) p = archive_entry_pathname_utf8(e);
      m.name = raw ? rawName : (p ? p : "");
      // 07777 keeps the set-id and sticky bits together with the permissions.
      m.perm = archive_entry_perm(e) & 07777;
      m.mtime = archive_entry_mtime(e);
      // The hard-link target is checked before the type, so a link member that also reports a
      // regular type is not passed on as file data.
      if (const char* hard = archive_entry_hardlink(e)) {
        m.kind = TArchiveMember::kHardLink;
        m.link = hard;
      } else {
        switch (archive_entry_filetype(e)) {
          case AE_IFREG: m.kind = TArchiveMember::kFile; break;
          case AE_IFDIR: m.kind = TArchiveMember::kFolder; break;
          case AE_IFLNK: {
            m.kind = TArchiveMember::kLink;
            const char* target = archive_entry_symlink(e);
            m.link = target ? target : "";
            break;
          }
          // In raw mode any other type still counts as a file. In an archive, devices, FIFOs and
          // the like become kOther.
          default: m.kind = raw ? TArchiveMember::kFile : TArchiveMember::kOther; break;
        }
      }
      // When Begin or a later Data call returns false, the rest of the member is left unread, and
      // the next archive_read_next_header skips it.
      bool wanted = sink.Begin(m);
      while (wanted) {
        const la_ssize_t n = archive_read_data(a, buf.data(), buf.size());
        if (n < 0) {
          error = ErrorOf(a, "cannot read an entry");
          ok = false;
          break;
        }
        if (n == 0) break;
        wanted = sink.Data(buf.data(), static_cast<size_t>(n));
      }
      if (!ok) break;
      // A false End stops the walk while ok stays true, so the unpack still reports success.
      if (!sink.End()) break;
    }
    archive_read_close(a);
    archive_read_free(a);
    return ok;
  }

  // True when the file opens and its first header reads with only the named family's formats
  // registered. Any other family name registers no format, so the open fails and the answer is
  // false.
  bool IsFamily(const std::string& archivePath, const std::string& family) override {
    TUtf8Locale utf8;
    struct archive* a = archive_read_new();
    if (family == "lha") {
      archive_read_support_format_lha(a);
    } else if (family == "cab") {
      archive_read_support_format_cab(a);
    } else if (family == "zip") {
      // The seekable ZIP reader works from the central directory at the end of the file.
      archive_read_support_format_zip_seekable(a);
    } else if (family == "rar") {
      archive_read_support_format_rar(a);
      archive_read_support_format_rar5(a);
    } else if (family == "tar") {
      // Only the tar family gets filters, so a compressed tar such as .tar.gz matches; the other
      // families must be uncompressed.
      archive_read_support_filter_all(a);
      archive_read_support_format_tar(a);
    }
    struct archive_entry* e = nullptr;
    // ARCHIVE_EOF (1) is not below ARCHIVE_WARN (-20), so an archive with no members still counts
    // as a match.
    const bool ok = archive_read_open_filename(a, archivePath.c_str(), 1 << 16) == ARCHIVE_OK &&
                    archive_read_next_header(a, &e) >= ARCHIVE_WARN;
    archive_read_free(a);
    return ok;
  }

  // Copies each member of any readable archive into a gzip-compressed pax tar at target, header
  // and data. Members whose names are empty, absolute or contain ".." are skipped without an
  // error.
  bool ToTarGz(const std::string& archivePath, const std::string& target, std::string& error) override {
    TUtf8Locale utf8;
    struct archive* in = NewReader();
    if (archive_read_open_filename(in, archivePath.c_str(), 1 << 16) != ARCHIVE_OK) {
      error = ErrorOf(in, "cannot open the archive");
      archive_read_free(in);
      return false;
    }
    struct archive* out = archive_write_new();
    archive_write_set_format_pax_restricted(out);
    archive_write_add_filter_gzip(out);
    bool ok = archive_write_open_filename(out, target.c_str()) == ARCHIVE_OK;
    if (!ok) error = ErrorOf(out, "cannot write the archive");
    struct archive_entry* e = nullptr;
    while (ok) {
      const int r = archive_read_next_header(in, &e);
      if (r == ARCHIVE_EOF) break;
      if (r < ARCHIVE_WARN) {
        error = ErrorOf(in, "cannot read the archive");
        ok = false;
        break;
      }
      const char* p = archive_entry_pathname(e);
      const std::string name = p ? p : "";
      const std::vector<std::string> parts = Components(name);
      // Examples: "/etc/x" is absolute and "a/../b" has "..", so both are skipped; "./" leaves no
      // parts and is skipped too; "./a//b" is kept and stored as "a/b".
      if (name.empty() || name.front() == '/' || HasDotDot(parts) || parts.empty()) {
        archive_read_data_skip(in);
        continue;
      }
      // Only the name is rewritten; the rest of the header is written as it was read.
      archive_entry_copy_pathname(e, Join(parts).c_str());
      if (archive_write_header(out, e) < ARCHIVE_WARN) {
        error = ErrorOf(out, "cannot write an entry");
        ok = false;
        break;
      }
      char buf[1 << 14];
      while (true) {
        const la_ssize_t n = archive_read_data(in, buf, sizeof buf);
        if (n < 0) {
          error = ErrorOf(in, "cannot read an entry");
          ok = false;
        }
        // n == 0 ends the member's data. A negative n has already set ok false, so the outer loop
        // stops as well.
        if (n <= 0) break;
        if (archive_write_data(out, buf, static_cast<size_t>(n)) < 0) {
          error = ErrorOf(out, "cannot write an entry");
          ok = false;
          break;
        }
      }
    }
    // The same first-error rule as in Pack applies.
    if (archive_write_close(out) != ARCHIVE_OK && ok) {
      error = ErrorOf(out, "cannot finish the archive");
      ok = false;
    }
    archive_write_free(out);
    archive_read_free(in);
    return ok;
  }
};

}  // namespace

}  // namespace tama::archive

// Gives the one backend only to a caller whose build id string equals this build's own; any other
// caller, or a null id, gets nullptr. The static instance lives until the process exits, and every
// call returns the same object.
extern "C" __attribute__((visibility("default"))) tama::IArchiveBackend* tama_module_archive(const char* buildId) {
  if (!buildId || std::string(buildId) != TAMA_BUILD_ID) return nullptr;
  static tama::archive::TBackend backend;
  return &backend;
}
