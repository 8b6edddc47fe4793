#pragma once
// A bench instrument, not a rule of the data directory: the seconds a run
// spends putting its outputs on disk at its end, added to the file named by
// VOLQ_SYNC_LOG when it is set (bench/run.sh sets it for its sync column;
// one number of seconds a line). Written plainly, past the file seam: the
// log is no file of the data directory, and a test's file system in memory
// never sees it.
#include <chrono>

namespace volq {

// Times the syncs at a run's end while it lives.
class SyncTimer {
 public:
  SyncTimer();
  ~SyncTimer();
  SyncTimer(const SyncTimer&) = delete;
  SyncTimer& operator=(const SyncTimer&) = delete;

 private:
  std::chrono::steady_clock::time_point start_;
};

}  // namespace volq
