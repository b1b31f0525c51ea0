#include "engine/run.h"

#include <atomic>

namespace tama {

size_t TRunSlots::NewSlotId() {
  // types are numbered once for the process; the states themselves belong to
  // the runs
  static std::atomic<size_t> next{0};
  return next++;
}

}  // namespace tama
