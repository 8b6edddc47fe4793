#pragma once
// A stop asked for from outside while a run works (Ctrl-C, a kill with
// SIGTERM, a closed terminal's SIGHUP): the signal handlers of StopSignals
// note the signal here, and the run looks at it where it can stop without
// leaving a file torn. While a FileBoundaryStops lives, the file seam looks
// before it opens a file for writing (the one place every writer passes)
// and throws Interrupted there, and so does a build step's yield point; a
// file already opened is written to its end first. A run's own bookkeeping
// (its journal, the syncs of its end) holds the stops off
// (FileBoundaryStopsHeld): a stop never leaves the journal half said.
#include <csignal>
#include <stdexcept>
#include <string>

namespace volq {

// Notes `signal` as a stop request, when a run has asked for them
// (StopRequestsOn); async-signal-safe. Else it is dropped.
void NoteStopSignal(int signal) noexcept;
// True while stop requests are taken (between StopRequestsOn and Off).
bool StopRequestsTaken() noexcept;
// Starts taking stop requests, dropping any noted earlier; Off stops taking
// them and keeps what was noted for TakeStopSignal.
void StopRequestsOn() noexcept;
void StopRequestsOff() noexcept;
// The signal of the stop request noted, 0 when none.
int PendingStopSignal() noexcept;
// The same, and forgets it.
int TakeStopSignal() noexcept;
// How many stop requests were noted since the program began: a waiting
// loop that compares it sees a new one even after another was taken.
int StopRequestsNoted() noexcept;
// "SIGINT", "SIGTERM", "SIGHUP", else "signal N".
std::string SignalName(int signal);

// Installs `catcher` for `signal` unless the signal is ignored now; `saved`
// gets the former action either way, for the catcher's end to restore.
void CatchUnlessIgnored(int signal, const struct sigaction& catcher, struct sigaction& saved);

// For as long as a run (a build step, the download) lives, SIGINT, SIGTERM
// and SIGHUP do not end the process at once: each is noted as a stop
// request that the run honours where it leaves no file torn, and file calls
// it interrupts go on (restart). A signal that the program was started with
// ignored (SIGHUP under nohup, SIGINT in a background job of a script)
// stays ignored.
class StopSignals {
 public:
  StopSignals();
  // Restores the former handlers; a stop request noted stays for
  // TakeStopSignal.
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  static constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction saved_[3]{};
};

// A run stopped on a stop request at a file boundary. No Failure: no step
// frame skips it, no writer's clean-up takes it for a failed write.
class Interrupted : public std::runtime_error {
 public:
  explicit Interrupted(int signal)
      : std::runtime_error("interrupted by " + SignalName(signal)), signal_(signal) {}
  int signal() const { return signal_; }

 private:
  int signal_;
};

// While one lives, StopAtFileBoundary throws on a pending stop request.
class FileBoundaryStops {
 public:
  FileBoundaryStops();
  ~FileBoundaryStops();
  FileBoundaryStops(const FileBoundaryStops&) = delete;
  FileBoundaryStops& operator=(const FileBoundaryStops&) = delete;
};

// While one lives, StopAtFileBoundary does not throw: for what a run writes
// of its own life (the journal) and the end that puts its outputs on disk.
class FileBoundaryStopsHeld {
 public:
  FileBoundaryStopsHeld();
  ~FileBoundaryStopsHeld();
  FileBoundaryStopsHeld(const FileBoundaryStopsHeld&) = delete;
  FileBoundaryStopsHeld& operator=(const FileBoundaryStopsHeld&) = delete;
};

// Throws Interrupted when a stop was requested and a FileBoundaryStops
// lives (and no FileBoundaryStopsHeld): called by the seam's open for
// writing and at a step's yield points, never inside the writing of a file.
void StopAtFileBoundary();

}  // namespace volq
