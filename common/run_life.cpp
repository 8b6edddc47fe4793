#include "common/run_life.h"

#include <algorithm>
#include <filesystem>

#include "common/interrupted_runs.h"
#include "common/sync_log.h"
#include "platform/fs/file_failure.h"
#include "platform/fs/file_system.h"

namespace volq {

namespace {

// Puts a run's outputs on disk: a run that writes folders of per-entity
// files syncs the file systems that hold them and the data directory
// (syncfs each, one call for a hundred thousand files); any other syncs
// each output file and the folders that hold them, and the folders of the
// files it put in place by renaming. A failure raises a file Failure.
void SyncOutputs(DataDir& dir, const std::vector<std::string>& writes,
                 const std::vector<std::pair<std::string, std::string>>& renames) {
  FileSystem& files = dir.files();
  std::vector<std::filesystem::path> folders{dir.root()};
  auto add = [&folders](const std::filesystem::path& f) {
    if (std::find(folders.begin(), folders.end(), f) == folders.end()) folders.push_back(f);
  };
  bool per_entity = false;
  for (const std::string& w : writes) {
    if (!w.empty() && w.back() == '/') {
      per_entity = true;
      add(dir.Path(std::string_view(w).substr(0, w.size() - 1)));
    }
  }
  if (per_entity) {
    // The step's other outputs may lie in a folder on another disk
    // (OPTION1N/KYOSOBA.dat beside the per-horse files).
    for (const std::string& w : writes) {
      if (!w.empty() && w.back() != '/') add(dir.Path(w).parent_path());
    }
    for (const std::filesystem::path& f : folders) {
      if (const int err = files.SyncFileSystem(f)) FailFileOp("cannot sync", f, err);
    }
    return;
  }
  folders.clear();
  for (const std::string& w : writes) {
    const std::filesystem::path p = dir.Path(w);
    OpenedFile f;
    // A step that has nothing to write deletes its output: the folder is
    // synced all the same, so that the deletion stays.
    add(p.parent_path());
    int err = files.OpenForReading(p, f);
    if (err == ENOENT) continue;
    if (err == 0) {
      err = files.Sync(f.handle);
      if (const int closed = files.Close(f.handle); closed && !err) err = closed;
    }
    if (err) FailFileOp("cannot sync", p, err);
  }
  // The renamed files were synced before they were listed; their new names
  // are in their folders.
  for (const auto& rename : renames) add(dir.Path(rename.second).parent_path());
  for (const std::filesystem::path& f : folders) {
    if (const int err = files.SyncFolder(f)) FailFileOp("cannot sync", f, err);
  }
}

}  // namespace

RunLife::RunLife(DataDir& dir, std::string_view program, std::string name)
    : dir_(dir), lock_(dir.root(), program), program_(program), name_(std::move(name)) {
  // The stop signals are taken (signals_) from the lock on: while the
  // program waited for the lock a signal ended it, with nothing changed.
  const FileBoundaryStopsHeld held;
  found_ = TakeJournal(lock_.journal(), dir_);
}

void RunLife::RunsFor(std::string_view what) {
  if (!former_name_.empty()) return;
  former_name_ = name_;
  name_ = StepRunFor(name_, what);
}

std::string RunLife::Refusal(const std::vector<std::string_view>& reads) const {
  return RefusalOf(lock_.journal(), reads, name_);
}

void RunLife::Enter(const std::vector<std::string_view>& writes,
                    std::vector<std::pair<std::string, std::string>> renames) {
  // A run that writes no file (a step that only shows what it found) has
  // nothing to leave incomplete.
  if (entered_ || (writes.empty() && renames.empty())) return;
  const FileBoundaryStopsHeld held;
  for (std::string_view w : writes) {
    if (std::find(writes_.begin(), writes_.end(), w) == writes_.end()) writes_.emplace_back(w);
  }
  RunJournal& journal = lock_.journal();
  if (renames.empty()) {
    for (const JournalRun& run : journal.runs()) {
      if (run.program == program_ && run.name == name_ && run.writes == writes_) {
        entered_ = true;
        return;
      }
    }
  }
  renames_ = renames;
  added_ = journal.Enter({program_, "", name_, writes_, std::move(renames)});
  entered_ = true;
}

void RunLife::Complete() {
  if (!entered_) return;
  const FileBoundaryStopsHeld held;
  {
    const SyncTimer timer;
    SyncOutputs(dir_, writes_, renames_);
  }
  lock_.journal().Leave({program_, "", name_, writes_, {}}, former_name_);
  entered_ = false;
}

bool RunLife::Stop(const std::function<bool()>& changed_nothing) {
  if (!entered_) return false;
  if (!added_ || !changed_nothing()) return true;
  const FileBoundaryStopsHeld held;
  try {
    lock_.journal().Withdraw(*added_);
  } catch (const Failure&) {
    // Named once more by the next program: the worst is one press too many.
    return true;
  }
  entered_ = false;
  return false;
}

}  // namespace volq
