/*
 * Measures how long a SyncTimer lives on the steady clock, and on destruction appends the seconds
 * as one line to the file named by VOLQ_SYNC_LOG.
 */
#include "common/sync_log.h"

#include <cstdlib>
#include <fstream>

namespace volq {

SyncTimer::SyncTimer() : start_(std::chrono::steady_clock::now()) {}

SyncTimer::~SyncTimer() {
  const char* log = std::getenv("VOLQ_SYNC_LOG");
  if (log == nullptr || *log == '\0') return;
  // If the log file cannot be opened, the stream write does nothing and nothing is raised, so the
  // destructor never throws.
  std::ofstream(log, std::ios::app)
      << std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count() << '\n';
}

}  // namespace volq
