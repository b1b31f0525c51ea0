/*
 * Appends one line of text, ended by CR LF, to a file once the security question allows writing at
 * its place; a refusal returns silently and a failed write raises an error naming the file.
 */
#include "commands/output_file.h"

#include "commands/files_internal.h"
#include "engine/security.h"
#include "engine/tama.h"

namespace tama {

void AppendLineToFile(TTamaBase& t, std::string_view fileName, std::string_view text) {
  const std::string name(fileName);
  const std::string place = files::PlaceOf(name);
  if (AskSecurityAt(t, name, place, "\"" + name + "\"へ書き込みます。")) return;
  std::string line(text);
  line += "\r\n";
  if (!files::AppendToFile(place, line, true)) t.Raise("\"" + name + "\"へ書き込めません。");
}

}  // namespace tama
