#include "platform/ui/line_editor.h"

#include <fcntl.h>
#include <histedit.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cwchar>
#include <iterator>
#include <string_view>

#include "platform/base/stop_request.h"
#include "platform/ui/interrupt.h"

namespace volq {
namespace {

// The signals that end the program at the prompt, and Ctrl-Z. libedit's own
// handling of them (EL_SIGNAL) would send each on to the whole process
// group, a wrapper script with it; caught here instead, they only end the
// wait for a key, with the terminal in its own mode again.
constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGQUIT};
volatile std::sig_atomic_t ended_by = 0;
volatile std::sig_atomic_t suspended = 0;
extern "C" void OnEndSignal(int signal) {
  ended_by = signal;
  NoteStopSignal(signal);  // a run that shows the prompt stops as well
}
extern "C" void OnSuspend(int) { suspended = 1; }

// The signals that end a wait for a key: Ctrl-C, the end signals, Ctrl-Z.
sigset_t KeyWaitSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTSTP);
  for (int signal : kEndSignals) sigaddset(&set, signal);
  return set;
}

// One byte of what was typed, without waiting: Ctrl-C empties what the
// terminal holds unread, so a key seen a moment ago may be gone.
ssize_t ReadByteNow(char& byte) {
  const int flags = fcntl(STDIN_FILENO, F_GETFL);
  if (flags < 0) return -1;
  const bool blocking = (flags & O_NONBLOCK) == 0;
  if (blocking) fcntl(STDIN_FILENO, F_SETFL, flags | O_NONBLOCK);
  const ssize_t n = read(STDIN_FILENO, &byte, 1);
  const int error = errno;
  if (blocking) fcntl(STDIN_FILENO, F_SETFL, flags);
  errno = error;
  return n;
}

// For as long as one lives, the end signals and SIGTSTP are caught (those
// the program was started with ignored stay ignored); the wait for a key
// (ReadKey) ends on them.
class PromptSignals {
 public:
  PromptSignals() {
    ended_by = 0;
    suspended = 0;
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = OnEndSignal;
    for (size_t i = 0; i < std::size(kEndSignals); ++i)
      CatchUnlessIgnored(kEndSignals[i], sa, saved_[i]);
    sa.sa_handler = OnSuspend;
    CatchUnlessIgnored(SIGTSTP, sa, saved_tstp_);
  }
  ~PromptSignals() {
    for (size_t i = 0; i < std::size(kEndSignals); ++i)
      sigaction(kEndSignals[i], &saved_[i], nullptr);
    sigaction(SIGTSTP, &saved_tstp_, nullptr);
  }
  PromptSignals(const PromptSignals&) = delete;
  PromptSignals& operator=(const PromptSignals&) = delete;

  // Stops this process alone, as Ctrl-Z asks, until the shell continues it.
  void Suspend() {
    suspended = 0;
    struct sigaction caught {};
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &caught);
    raise(SIGTSTP);
    sigaction(SIGTSTP, &caught, nullptr);
  }

 private:
  struct sigaction saved_[std::size(kEndSignals)]{};
  struct sigaction saved_tstp_ {};
};

}  // namespace

LineEditor::LineEditor() {
  std::setlocale(LC_CTYPE, "");
  if (std::string_view(nl_langinfo(CODESET)) != "UTF-8") std::setlocale(LC_CTYPE, "C.UTF-8");
  history_ = history_init();
  HistEvent ev;
  ::history(history_, &ev, H_SETSIZE, 1000);
  ::history(history_, &ev, H_SETUNIQUE, 1);
  el_ = el_init("volq", stdin, stdout, stderr);
  el_set(el_, EL_CLIENTDATA, this);
  el_set(el_, EL_PROMPT, &LineEditor::Prompt);
  el_set(el_, EL_EDITOR, "emacs");
  // No EL_SIGNAL: Read catches the signals itself (PromptSignals).
  el_set(el_, EL_HIST, ::history, history_);
  el_set(el_, EL_GETCFN, &LineEditor::ReadKey);
  el_source(el_, nullptr);
}

LineEditor::~LineEditor() {
  el_end(el_);
  history_end(history_);
}

char* LineEditor::Prompt(editline* el) {
  void* self = nullptr;
  el_get(el, EL_CLIENTDATA, &self);
  return static_cast<LineEditor*>(self)->prompt_.data();
}

// A signal that landed while the editor drew what was typed, before it
// waited for the next key, would leave the prompt waiting for a key (a
// Ctrl-C without its ^C and new prompt). So the signals are held from the
// look at what came until the wait itself lets them in (ppoll): each one
// either ends the wait or is seen before it.
int LineEditor::ReadKey(editline* el, wchar_t* key) {
  void* self = nullptr;
  el_get(el, EL_CLIENTDATA, &self);
  const InterruptCatcher* interrupt = static_cast<LineEditor*>(self)->interrupt_;
  const sigset_t held = KeyWaitSignals();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &held, &before);
  std::mbstate_t state{};
  int got = -1;
  int error = EINTR;
  while (ended_by == 0 && suspended == 0 && !(interrupt && interrupt->Pending())) {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (ppoll(&in, 1, nullptr, &before) < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    char byte = 0;
    const ssize_t n = ReadByteNow(byte);
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      error = errno;
      break;
    }
    if (n == 0) {
      got = 0;  // the end of input
      break;
    }
    const size_t used = std::mbrtowc(key, &byte, 1, &state);
    if (used == static_cast<size_t>(-2)) continue;  // more bytes of one character
    if (used == static_cast<size_t>(-1)) {
      state = std::mbstate_t{};  // no character: dropped, as libedit does
      continue;
    }
    got = 1;
    break;
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  if (got < 0) errno = error;
  return got;
}

std::optional<std::string> LineEditor::Read(const std::string& prompt, const std::string& start,
                                            bool remember) {
  prompt_ = prompt;
  std::fflush(stdout);
  if (!start.empty()) el_push(el_, start.c_str());
  stop_signal_ = 0;
  InterruptCatcher interrupt;
  PromptSignals signals;
  interrupt_ = &interrupt;
  int count = 0;
  const char* got = nullptr;
  while (true) {
    count = 0;
    got = el_gets(el_, &count);
    // el_gets has put the terminal back in its own mode, whatever ended it.
    if (ended_by != 0) {
      stop_signal_ = ended_by;
      interrupt_ = nullptr;
      return std::nullopt;
    }
    if (suspended != 0) {
      // What was typed is typed again once the shell continues the program.
      const LineInfo* typed = el_line(el_);
      const std::string kept(typed->buffer, typed->lastchar);
      std::fputs("\n", stdout);
      std::fflush(stdout);
      signals.Suspend();
      if (!kept.empty()) el_push(el_, kept.c_str());
      continue;
    }
    if (!interrupt.Take()) break;
    // Ctrl-C drops what was typed and asks again, as a shell does.
    std::fputs("^C\n", stdout);
    std::fflush(stdout);
  }
  interrupt_ = nullptr;
  if (!got || count <= 0) return std::nullopt;
  std::string line(got, static_cast<size_t>(count));
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (remember && line.find_first_not_of(" \t") != std::string::npos) {
    HistEvent ev;
    ::history(history_, &ev, H_ENTER, line.c_str());
  }
  return line;
}

}  // namespace volq
