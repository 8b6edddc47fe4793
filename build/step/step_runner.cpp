#include "build/step/step_runner.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "common/interrupted_runs.h"
#include "common/run_life.h"
#include "platform/base/stop_request.h"
#include "platform/fs/file_failure.h"
#include "platform/text/cp932.h"

namespace volq {

namespace {

// How a step ended before its end, gathered from what stopped it: a stop
// request (Interrupted), the step's own stop (StepStopped), or a Failure
// that no operation of the step caught.
struct Ending {
  enum class Cause { Signal, Stopped, Refused, Failed } cause;
  std::string text;
  bool file_system = false;  // the file system itself failed
};

// None for an exception that is neither: it goes on to the program's end.
std::optional<Ending> EndingOf(const std::exception& e) {
  if (dynamic_cast<const Interrupted*>(&e)) return Ending{Ending::Cause::Signal, e.what()};
  if (const auto* stop = dynamic_cast<const StepStopped*>(&e)) {
    if (stop->why() == StepStopped::Why::Refused) return Ending{Ending::Cause::Refused, e.what()};
    return Ending{Ending::Cause::Stopped, e.what(), stop->why() == StepStopped::Why::FileSystem};
  }
  if (const auto* failure = dynamic_cast<const Failure*>(&e)) {
    return Ending{Ending::Cause::Failed, failure->text(), IsFileSystemFailure(*failure)};
  }
  return std::nullopt;
}

// The end of a step that went to its end: its outputs on disk, then it
// leaves the journal (with any run of it cut short before). A file system
// that fails there leaves the outputs unsure: told as a stop by the file
// system.
StepEnd Complete(RunLife& run, StepFrame& frame) {
  try {
    run.Complete();
  } catch (const Failure& e) {
    frame.Skipped("step end", e.text() +
                                  ": the outputs may not be on disk; the step stays in the "
                                  "journal until it is pressed again");
    if (IsFileSystemFailure(e)) return StepEnd::StoppedByFileSystem;
  }
  return StepEnd::Completed;
}

// The end of a step that stopped before its end: reported, and its run
// withdrawn from the journal or kept there (RunLife::Stop). What the host
// is told; none for a refused step, or one stopped for a missing input,
// which changed nothing and tells nothing.
std::optional<StepEnd> Stop(RunLife* run, StepFrame& frame, const Ending& ending,
                            const std::string& button, std::vector<std::string>& said) {
  // A step stopped before it had a run (the lock or the journal failed)
  // changed nothing.
  const auto named = [&] {
    return run != nullptr && run->Stop([&frame] { return frame.NothingChanged(); });
  };
  switch (ending.cause) {
    case Ending::Cause::Signal:
      // The outputs written so far are whole files, the others as they
      // were: a mix that only running the step again mends.
      frame.Skipped("step stopped", named() ? StepStoppedBySignalLine(button)
                                            : button + " interrupted before it changed anything");
      return StepEnd::StoppedBySignal;
    case Ending::Cause::Refused:
      // The refusal names the step cut short; the note does not say it
      // again.
      said.erase(std::remove(said.begin(), said.end(), ending.text), said.end());
      frame.Skipped("step refused", ending.text);
      return std::nullopt;
    case Ending::Cause::Stopped: {
      // The step ends here, without its end message; what it had not
      // written yet keeps its former content, and the report names it.
      named();
      frame.Skipped("step stopped", ending.text);
      const std::vector<std::string> kept = frame.UnchangedOutputs();
      if (!kept.empty()) {
        std::string line = "not written, kept as they were:";
        for (size_t i = 0; i < kept.size(); ++i) line += (i ? ", " : " ") + kept[i];
        frame.Skipped("step stopped", line);
      }
      break;
    }
    case Ending::Cause::Failed:
      // A failure no operation of the step caught: the step ends here,
      // without its end message, and says so.
      named();
      frame.Skipped("step stopped", ending.text);
      break;
  }
  if (ending.file_system) return StepEnd::StoppedByFileSystem;
  return std::nullopt;
}

}  // namespace

std::vector<std::string> RunWindowStep(Window& w, DataDir& dir, int32_t& record_count,
                                       const std::string& button, const StepFn& step) {
  // One step at a time: a click that arrives while a step yields is refused.
  if (w.manager().busy()) {
    std::vector<std::string> refused{"a step is running; " + button + " was not started"};
    w.ReportFailures(refused);
    return refused;
  }
  if (!step) return {};
  BusyScope busy(w);
  StepFrame frame;
  frame.window = w.name();
  // The caption as the button holds it (code page 932, like every control
  // text); the host converts it where it shows the progress.
  const auto* pressed = dynamic_cast<const CommandButton*>(w.Find(button));
  const std::string label = pressed ? pressed->Caption : button;
  frame.yield_hook = [&w, &label](int64_t done, int64_t total) {
    w.YieldPoint(label, done, total);
  };
  StepContext ctx{dir, frame, record_count};
  std::string message;
  std::vector<std::string> said;
  std::optional<StepEnd> end;
  {
    // One program at a time on the data directory, for the length of the
    // step and of its end. Steps never nest (a press during a step is
    // refused above), so the lock, which is not reentrant, is taken once.
    std::optional<RunLife> run;
    std::optional<Ending> stopped;
    try {
      run.emplace(dir, kBuildProgram, StepRunName(w.name(), button, ToUtf8(label)));
      said = run->found();
      frame.run = &*run;
      const FileBoundaryStops boundaries;
      message = step(ctx);
    } catch (const std::exception& e) {
      stopped = EndingOf(e);
      if (!stopped) throw;
    }
    end = stopped ? Stop(run ? &*run : nullptr, frame, *stopped, button, said)
                  : Complete(*run, frame);
    frame.run = nullptr;
  }
  said.insert(said.end(), frame.notes().begin(), frame.notes().end());
  w.ReportNotes(said);
  // A step without an end message leaves the status line as it is.
  if (!message.empty() && w.status_line()) w.status_line()->Text = Cp932(message);
  ReportSkipped(w, frame);
  if (end) w.TellStepEnd(*end);
  return frame.Report();
}

void ReportSkipped(Window& w, const StepFrame& frame) {
  if (frame.clean()) return;
  // The report is UTF-8 but may quote record bytes; those stay as they are.
  std::vector<std::string> lines;
  for (const std::string& line : frame.Report()) lines.push_back(TryCp932(line).value_or(line));
  w.ReportFailures(lines);
}

}  // namespace volq
