// The document files of the office commands: zip packages read and written
// through the archive library, workbooks written by the spreadsheet writer,
// and the module's entry.
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "commands/office_module.h"
#include "db_internal.h"
#include "sjis/convert.h"
#include "support/number.h"
#include "support/writes.h"

namespace tama::office {

namespace {

// Gives the library's text for the handle, or "zip" when it has none.
std::string ArchiveError(struct archive* a) {
  const char* e = archive_error_string(a);
  return e ? e : "zip";
}

// OpenEmbedded and OpenDriver hand on to the db functions; the other methods read and write
// document packages.
class TModule : public IDbModule {
 public:
  std::unique_ptr<IDbConnection> OpenEmbedded(const std::string& nativeFile, bool readOnly, TDbFileGuard guard,
                                               std::string& error) override {
    return OpenEmbeddedDb(nativeFile, readOnly, std::move(guard), error);
  }
  std::unique_ptr<IDbConnection> OpenDriver(const std::string& connection, std::string& error) override {
    return OpenDriverDb(connection, error);
  }

  // Reads each regular member whole into out, keyed by its path name, so a later duplicate name
  // replaces an earlier one. On failure, out may already hold the members read before the error.
  bool ReadZip(const std::string& nativeFile, std::map<std::string, std::string>& out, std::string& error) override {
    struct archive* a = archive_read_new();
    archive_read_support_format_zip(a);
    if (archive_read_open_filename(a, nativeFile.c_str(), 65536) != ARCHIVE_OK) {
      error = ArchiveError(a);
      archive_read_free(a);
      return false;
    }
    struct archive_entry* e;
    int rc;
    while ((rc = archive_read_next_header(a, &e)) == ARCHIVE_OK) {
      // A member that is not a regular file is skipped without reading its data; the next header
      // call discards that data.
      if (archive_entry_filetype(e) != AE_IFREG) continue;
      const char* name = archive_entry_pathname(e);
      std::string data;
      char buf[65536];
      la_ssize_t n;
      while ((n = archive_read_data(a, buf, sizeof buf)) > 0) data.append(buf, static_cast<size_t>(n));
      if (n < 0) {
        error = ArchiveError(a);
        archive_read_free(a);
        return false;
      }
      if (name) out[name] = std::move(data);
    }
    // Only ARCHIVE_EOF counts as success, so a header that returns ARCHIVE_WARN also ends the read
    // as a failure.
    if (rc != ARCHIVE_EOF) {
      error = ArchiveError(a);
      archive_read_free(a);
      return false;
    }
    archive_read_free(a);
    return true;
  }

  // Each entry is written in order as a deflated regular file into the temporary file. Commit is
  // reached only when every header, every data write and the close have succeeded.
  bool WriteZip(const std::string& place, const std::vector<std::pair<std::string, std::string>>& entries,
                std::string& error) override {
    support::TReplaceFile tmp;
    if (!tmp.Open(place)) {
      error = std::strerror(errno);
      return false;
    }
    struct archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_set_options(a, "zip:compression=deflate");
    bool ok = archive_write_open_fd(a, tmp.Fd()) == ARCHIVE_OK;
    // One timestamp is shared by all the entries.
    const time_t now = time(nullptr);
    for (size_t i = 0; ok && i < entries.size(); ++i) {
      struct archive_entry* e = archive_entry_new();
      archive_entry_set_pathname(e, entries[i].first.c_str());
      archive_entry_set_size(e, static_cast<la_int64_t>(entries[i].second.size()));
      archive_entry_set_filetype(e, AE_IFREG);
      archive_entry_set_perm(e, 0644);
      archive_entry_set_mtime(e, now, 0);
      // A warning from the header, or a short data write, counts as failure; the data call must
      // return exactly the entry's size.
      ok = archive_write_header(a, e) == ARCHIVE_OK &&
           archive_write_data(a, entries[i].second.data(), entries[i].second.size()) ==
               static_cast<la_ssize_t>(entries[i].second.size());
      archive_entry_free(e);
    }
    // Close writes the rest of the ZIP; it is skipped after a failure, and when it runs its result
    // decides ok.
    if (ok) ok = archive_write_close(a) == ARCHIVE_OK;
    if (!ok) error = ArchiveError(a);
    archive_write_free(a);
    if (ok && !tmp.Commit()) {
      error = std::strerror(errno);
      ok = false;
    }
    return ok;
  }

  bool WriteWorkbook(const std::string& place, const std::vector<support::TSheet>& sheets, std::string& error) override {
    support::TReplaceFile tmp;
    if (!tmp.Open(place)) {
      error = std::strerror(errno);
      return false;
    }
    lxw_workbook_options options = {};
    // With constant_memory off, cells may be written in any order, as the walk over the cells
    // needs.
    options.constant_memory = LXW_FALSE;
    // the writer opens its file by name: the temporary file's own
    const std::string path = tmp.FdPath();
    lxw_workbook* wb = workbook_new_opt(path.c_str(), &options);
    if (!wb) {
      error = "workbook";
      return false;
    }
    for (const support::TSheet& sheet : sheets) {
      const std::string name = sjis::SjisToUtf8(sheet.name);
      // A null name lets the writer pick a default. If the writer refuses the given name, the
      // sheet is retried with a default name; if that fails too, the sheet's cells are dropped.
      lxw_worksheet* ws = workbook_add_worksheet(wb, name.empty() ? nullptr : name.c_str());
      if (!ws) ws = workbook_add_worksheet(wb, nullptr);
      if (!ws) continue;
      for (const auto& [at, text] : sheet.cells) {
        const auto row = static_cast<lxw_row_t>(at.first);
        const auto col = static_cast<lxw_col_t>(at.second);
        // Texts that format back to themselves become numeric cells; every other text is written
        // as a UTF-8 string.
        if (IsPlainNumber(text)) {
          worksheet_write_number(ws, row, col, static_cast<double>(TextToNumber(text)), nullptr);
        } else {
          const std::string utf8 = sjis::SjisToUtf8(text);
          worksheet_write_string(ws, row, col, utf8.c_str(), nullptr);
        }
      }
    }
    // workbook_close writes the file and frees wb, and the file is committed only when it returns
    // no error.
    const lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR) {
      error = lxw_strerror(rc);
      return false;
    }
    if (!tmp.Commit()) {
      error = std::strerror(errno);
      return false;
    }
    return true;
  }

 private:
  // A text the sheet keeps as a number: it reads back as the same text.
  static bool IsPlainNumber(const std::string& text) {
    // Texts over 30 characters, and any text with a character a number cannot hold, are refused
    // before parsing. A text passes only if the double it parses to formats back to the very same
    // characters, so the cell shows what was written.
    if (text.empty() || text.size() > 30) return false;
    for (char c : text)
      if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+'))
        return false;
    // Any exception from parsing makes the text stay a string.
    try {
      return FormatNumber(static_cast<long double>(static_cast<double>(TextToNumber(text)))) == text;
    } catch (...) {
      return false;
    }
  }
};

}  // namespace

}  // namespace tama::office

// The build id check and the single static instance work the same way as the archive module's
// entry.
extern "C" __attribute__((visibility("default"))) tama::office::IDbModule* tama_module_db(const char* buildId) {
  if (!buildId || std::string(buildId) != TAMA_BUILD_ID) return nullptr;
  static tama::office::TModule module;
  return &module;
}
