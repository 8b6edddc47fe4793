#pragma once
// Ctrl-C while the console waits on the person.
//
// InterruptCatcher: Ctrl-C while the console waits on the person presses a
// modal window's cancel button, and at the prompt it drops the line typed so
// far. For as long as one lives SIGINT only sets a flag, and a read it
// interrupts returns (no restart), so the waiting code sees it at once.
// Inside a run (StopSignals, platform/base/stop_request.h) the Ctrl-C is
// noted as the run's stop request too, and a SIGTERM or SIGHUP noted by the
// run counts as one as well.
//
// A SIGINT that the program was started with ignored (a background job of
// a script) stays ignored.
#include <csignal>

#include "platform/base/stop_request.h"

namespace volq {

class InterruptCatcher {
 public:
  InterruptCatcher();
  ~InterruptCatcher();
  InterruptCatcher(const InterruptCatcher&) = delete;
  InterruptCatcher& operator=(const InterruptCatcher&) = delete;
  // Whether Ctrl-C (or, inside a run, another stop signal) came since the
  // last Take (or since the catcher began).
  bool Take();
  // The same, without taking it.
  bool Pending() const;

 private:
  struct sigaction saved_ {};
  int stops_seen_ = 0;  // StopRequestsNoted at the last look
};

}  // namespace volq
