#include "common/run_life.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "common/data_dir_catalogue.h"
#include "common/interrupted_runs.h"
#include "platform/base/stop_request.h"
#include "platform/fs/data_dir.h"
#include "platform/fs/file_system.h"
#include "platform/fs/memory_file_system.h"
#include "platform/fs/record_file.h"
#include "platform/fs/replaced_file.h"

namespace volq {
namespace {

namespace fs = std::filesystem;

fs::path FreshRoot(const std::string& name) {
  const fs::path root = fs::temp_directory_path() / ("volq_RunLife_" + name);
  fs::remove_all(root);
  fs::create_directories(root);
  return root;
}

// A stop request turns into a stop at the next open for writing, whatever
// writes the file and on either file system: the file does not appear,
// nor a temporary beside it. Stops held off (a run's own journal) or not
// taken at file boundaries (the download, which ends as a cancel does) let
// the file be written.
TEST(RunLife, AStopPendingStopsTheNextOutputOpenAndNoFileAppears) {
  const fs::path root = FreshRoot("seam");
  const struct {
    const char* name;
    std::function<void(const fs::path&)> write;
  } writers[] = {
      {"replaced whole", [](const fs::path& p) { ReplaceWholeFile(p, "RA\r\n"); }},
      {"written in place", [](const fs::path& p) { WriteWholeFile(p, "RA\r\n"); }},
      {"appended record by record",
       [](const fs::path& p) {
         RecordAppender a(p, 4);
         a.Append("RA\r\n");
         a.Finish(true);
         a.PutInPlace();
       }},
  };
  enum class Stops { Taken, Held, NotTaken };
  for (const bool in_memory : {false, true}) {
    for (const auto& w : writers) {
      for (const Stops stops : {Stops::Taken, Stops::Held, Stops::NotTaken}) {
        SCOPED_TRACE(std::string(w.name) + (in_memory ? ", in memory" : ", on disk") +
                     (stops == Stops::Taken  ? ", taken"
                      : stops == Stops::Held ? ", held"
                                             : ", not taken"));
        MemoryFileSystem memory;
        memory.MakeFolders(root);
        // The data directory open, as in a run: its seam is where the stop
        // is looked at.
        std::optional<DataDir> dir;
        if (in_memory) {
          dir.emplace(root, memory);
        } else {
          dir.emplace(root);
        }
        const fs::path p = root / "RA20180101NEW.dat";
        std::optional<FileBoundaryStops> boundaries;
        if (stops != Stops::NotTaken) boundaries.emplace();
        std::optional<FileBoundaryStopsHeld> held;
        if (stops == Stops::Held) held.emplace();
        StopRequestsOn();
        NoteStopSignal(SIGINT);
        if (stops == Stops::Taken) {
          EXPECT_THROW(w.write(p), Interrupted);
        } else {
          w.write(p);
        }
        StopRequestsOff();
        TakeStopSignal();
        const bool written = stops != Stops::Taken;
        EXPECT_EQ(EntryExists(p), written);
        std::vector<std::string> listed;
        ASSERT_EQ(FilesAt(root).List(root, listed), 0);
        EXPECT_EQ(listed.size(), written ? 1u : 0u);
        fs::remove(p);
      }
    }
  }
  fs::remove_all(root);
}

// What a run writes of its own life is never cut by a stop request, even
// while the seam stops the run's outputs: its entry is on disk before its
// first output, and it leaves the journal at its end, completed or stopped
// having changed nothing.
TEST(RunLife, ARunsOwnJournalIsWrittenWithAStopPending) {
  const fs::path root = FreshRoot("journal");
  const fs::path journal = root / kJournalName;
  DataDir dir(root);
  const struct {
    const char* name;
    std::function<bool(RunLife&)> end;  // true when the run stays named
    bool named;
  } ends[] = {
      {"completed", [](RunLife& run) { return run.Complete(), false; }, false},
      {"stopped having changed nothing", [](RunLife& run) { return run.Stop([] { return true; }); },
       false},
      {"stopped having changed an output",
       [](RunLife& run) { return run.Stop([] { return false; }); }, true},
  };
  // Another step cut short before, so that each change rewrites the
  // journal instead of deleting it.
  const JournalRun other{std::string(kBuildProgram),
                         "2025-03-01 10:15:02",
                         StepRunName(kMainWindow, "Command3", "UM"),
                         {"UM20180101NEW.dat"},
                         {}};
  for (const auto& e : ends) {
    SCOPED_TRACE(e.name);
    WriteWholeFile(journal, JournalText({other}));
    const std::string name = StepRunName(kMainWindow, "Command2", "RA");
    RunLife run(dir, kBuildProgram, name);
    const FileBoundaryStops boundaries;
    NoteStopSignal(SIGTERM);
    run.Enter({kRaNewFile});
    EXPECT_NE(ReadWholeFile(journal).find(name), std::string::npos);
    EXPECT_THROW(ReplaceWholeFile(dir.Path(kRaNewFile), "RA\r\n"), Interrupted);
    EXPECT_EQ(e.end(run), e.named);
    std::vector<JournalRun> runs;
    ASSERT_TRUE(ParseJournal(ReadWholeFile(journal), runs));
    ASSERT_EQ(runs.size(), e.named ? 2u : 1u);
    EXPECT_EQ(runs[0].name, other.name);
    if (e.named) {
      EXPECT_EQ(runs[1].name, name);
    }
    EXPECT_EQ(PendingStopSignal(), SIGTERM);
    TakeStopSignal();
  }
  fs::remove_all(root);
}

// A run pressed again after it was cut short with the same outputs is not
// entered twice (a kill now would not count it as cut short twice), and
// stopping it having changed nothing leaves it named: the former cut stands
// until the run completes, which clears both.
TEST(RunLife, ARunCutShortBeforeWithTheSameOutputsIsEnteredOnce) {
  const fs::path root = FreshRoot("again");
  const fs::path journal = root / kJournalName;
  DataDir dir(root);
  const std::string name = StepRunName(kMainWindow, "Command2", "RA");
  const JournalRun cut{
      std::string(kBuildProgram), "2025-03-01 10:15:02", name, {std::string(kRaNewFile)}, {}};
  const auto runs = [&] {
    std::vector<JournalRun> now;
    if (fs::exists(journal)) {
      EXPECT_TRUE(ParseJournal(ReadWholeFile(journal), now));
    }
    return now.size();
  };
  for (const bool completes : {false, true}) {
    SCOPED_TRACE(completes ? "completed" : "stopped having changed nothing");
    WriteWholeFile(journal, JournalText({cut}));
    RunLife run(dir, kBuildProgram, name);
    run.Enter({kRaNewFile});
    EXPECT_EQ(runs(), 1u);
    if (completes) {
      run.Complete();
      EXPECT_EQ(runs(), 0u);
    } else {
      EXPECT_TRUE(run.Stop([] { return true; }));
      EXPECT_EQ(runs(), 1u);
    }
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace volq
