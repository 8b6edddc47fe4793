/*
 * Turns SIGINT into a flag while a catcher lives and puts the earlier action back when it ends;
 * Take and Pending report that flag, or a change in the noted stop-request count, since the last
 * Take.
 */
#include "platform/ui/interrupt.h"

namespace volq {
namespace {

volatile std::sig_atomic_t interrupted = 0;
extern "C" void OnInterrupt(int signal) {
  interrupted = 1;
  NoteStopSignal(signal);
}

}  // namespace

// The count starts at the number already noted, so stops noted before construction never make Take
// true.
InterruptCatcher::InterruptCatcher() : stops_seen_(StopRequestsNoted()) {
  interrupted = 0;
  struct sigaction sa {};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  CatchUnlessIgnored(SIGINT, sa, saved_);
}

InterruptCatcher::~InterruptCatcher() { sigaction(SIGINT, &saved_, nullptr); }

bool InterruptCatcher::Take() {
  const int stops = StopRequestsNoted();
  const bool was = interrupted != 0 || stops != stops_seen_;
  interrupted = 0;
  stops_seen_ = stops;
  return was;
}

bool InterruptCatcher::Pending() const {
  return interrupted != 0 || StopRequestsNoted() != stops_seen_;
}

}  // namespace volq
