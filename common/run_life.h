#pragma once
// The life of one run of a program on the data directory, owned in one
// place as a lock file owns its writer's: a download or a build step takes
// it when it starts and lets it go when it ends, and between the two it
// holds
//  - the data directory's lock (platform/fs/data_dir_lock.h),
//  - the stop signals (platform/base/stop_request.h),
//  - the journal found there, read first (TakeJournal: a download cut short
//    among its renames is completed, the steps cut short are named),
//  - its own entry in the journal: entered, on disk, before it changes an
//    output (Enter); left once its outputs are on disk (Complete); withdrawn
//    or kept when it stops before its end (Stop).
// Nothing else reads or writes the journal while a run lives. What it
// writes of its own life is never cut by a stop request: the stops are held
// off around it (FileBoundaryStopsHeld).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/stop_request.h"
#include "platform/fs/data_dir.h"
#include "platform/fs/data_dir_lock.h"
#include "platform/fs/run_journal.h"

namespace volq {

class RunLife {
 public:
  // Takes the lock of data directory `dir` for `program` (saying so on
  // standard error, and waiting, while another program holds it), then the
  // stop signals, then reads the journal. `name` is the journal's name of
  // the run (kDownloadRun, StepRunName). A lock or a journal that fails
  // raises a file Failure, before the run changes anything.
  RunLife(DataDir& dir, std::string_view program, std::string name);
  // Lets the stop signals go, then the lock.
  ~RunLife() = default;
  RunLife(const RunLife&) = delete;
  RunLife& operator=(const RunLife&) = delete;

  // What the program says of the journal it found (TakeJournal's lines).
  const std::vector<std::string>& found() const { return found_; }

  // Names the run by what it runs for (StepRunFor): a run whose outputs
  // depend on what its window was set to. Before Enter.
  void RunsFor(std::string_view what);
  // The line that refuses the run while a run cut short writes one of
  // `reads` (RefusalOf); "" when none. The run's own entries do not count.
  std::string Refusal(const std::vector<std::string_view>& reads) const;

  // Enters the run with its outputs (`writes`: files by name, a folder of
  // per-entity files as "FOLDER/"; `renames`: the replacements the
  // download lists), on disk before it returns. A run of the same name cut
  // short before with the same outputs stays as it is: it goes when the run
  // completes. A run that writes nothing enters nothing. Once per run. A
  // failure raises a file Failure and leaves the journal as it was.
  void Enter(const std::vector<std::string_view>& writes,
             std::vector<std::pair<std::string, std::string>> renames = {});
  // The end of a run that went to its end: its outputs on disk (syncfs of
  // each file system of a run that writes per-entity folders, else an fsync
  // of each output file and of its folder), then it leaves the journal with
  // the runs of it cut short before. A failure raises a file Failure: the
  // run stays named.
  void Complete();
  // The end of a run that stopped before its end: a run that changed none
  // of its outputs (`changed_nothing` says so, asked only when the run
  // added an entry: it looks at every output) leaves the journal as it
  // found it; any other, and one whose outputs a run cut short before
  // named already, stays named until it runs again. True when it is named
  // there now.
  bool Stop(const std::function<bool()>& changed_nothing);

 private:
  DataDir& dir_;
  DataDirLock lock_;
  StopSignals signals_;
  std::vector<std::string> found_;
  std::string program_;
  std::string name_;
  // The run's name before RunsFor (the name an older version gave it): its
  // entries go too when the run completes. "" when none.
  std::string former_name_;
  bool entered_ = false;
  // The entry this run added; none when the same run cut short before
  // already named the same outputs.
  std::optional<JournalRun> added_;
  std::vector<std::string> writes_;
  std::vector<std::pair<std::string, std::string>> renames_;
};

}  // namespace volq
