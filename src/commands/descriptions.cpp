// The descriptions of the words. None is written here yet: the reference's
// descriptions are to be kept beside the command tables and looked up through
// this one function, so that the tools never depend on where they live.
#include "commands/descriptions.h"

namespace tama {

std::optional<TWordDescription> DescribeWord(std::string_view name) {
  (void)name;
  return std::nullopt;
}

}  // namespace tama
