/*
 * Records SIGINT, SIGTERM and SIGHUP in process-wide flags while StopSignals lives.
 * StopAtFileBoundary turns a recorded signal into Interrupted. It throws only while some
 * FileBoundaryStops and no FileBoundaryStopsHeld live; the two counters let these scopes nest.
 */
#include "platform/base/stop_request.h"

#include <atomic>

namespace volq {
namespace {

volatile std::sig_atomic_t taken = 0;
volatile std::sig_atomic_t noted = 0;
volatile std::sig_atomic_t noted_count = 0;
std::atomic<int> boundaries{0};
std::atomic<int> held{0};

extern "C" void OnStopSignal(int signal) { NoteStopSignal(signal); }

}  // namespace

void NoteStopSignal(int signal) noexcept {
  // A signal arriving outside StopRequestsOn/Off is dropped entirely, not queued.
  if (!taken) return;
  noted = signal;
  // Counts every note, so a waiter still sees a new one after TakeStopSignal cleared noted.
  noted_count = noted_count + 1;
}

bool StopRequestsTaken() noexcept { return taken != 0; }

void StopRequestsOn() noexcept {
  // Cleared before taking resumes, so a signal left from an earlier run cannot stop this one.
  noted = 0;
  taken = 1;
}

void StopRequestsOff() noexcept { taken = 0; }

int PendingStopSignal() noexcept { return noted; }

int TakeStopSignal() noexcept {
  const int signal = noted;
  noted = 0;
  return signal;
}

int StopRequestsNoted() noexcept { return noted_count; }

std::string SignalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "signal " + std::to_string(signal);
  }
}

void CatchUnlessIgnored(int signal, const struct sigaction& catcher, struct sigaction& saved) {
  sigaction(signal, nullptr, &saved);
  if (saved.sa_handler != SIG_IGN) sigaction(signal, &catcher, nullptr);
}

StopSignals::StopSignals() {
  StopRequestsOn();
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  // Requests are switched on before any handler is installed, so a signal caught at once is never
  // dropped.
  for (int i = 0; i < 3; ++i) CatchUnlessIgnored(kSignals[i], sa, saved_[i]);
}

StopSignals::~StopSignals() {
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &saved_[i], nullptr);
  StopRequestsOff();
}

FileBoundaryStops::FileBoundaryStops() { ++boundaries; }
FileBoundaryStops::~FileBoundaryStops() { --boundaries; }

FileBoundaryStopsHeld::FileBoundaryStopsHeld() { ++held; }
FileBoundaryStopsHeld::~FileBoundaryStopsHeld() { --held; }

void StopAtFileBoundary() {
  if (boundaries.load(std::memory_order_relaxed) == 0) return;
  if (held.load(std::memory_order_relaxed) != 0) return;
  // Does not clear noted, so every later boundary throws again until TakeStopSignal.
  if (const int signal = noted) throw Interrupted(signal);
}

}  // namespace volq
