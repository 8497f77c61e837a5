#include "console/unix_terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <system_error>

#include "console/termination_hold.h"
#include "console/unix_default_action.h"
#include "console/unix_process_group.h"

// What this file sends to the terminal besides the presenter's drawings (whose sequences are
// listed in presenter.cpp): BEL for the bell.
//
// The program's own keys: while it waits for a key no key makes a signal; Ctrl+Z, read as a
// byte, is the suspend key, so that what was typed before it is the program's and what comes
// after it is left for whoever has the terminal next. While it cannot read keys (a program
// runs, a long call blocks) the terminal sends the stop signal for Ctrl+Z instead. Whatever the
// user's settings named as signal keys is given back with the rest of the modes.

namespace vellicor {

namespace {

// State shared with the signal handlers: only flags, the wake-up pipe and what the emergency
// restore needs, prepared in advance.
volatile std::sig_atomic_t g_terminating = 0;
volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_stop = 0;
volatile std::sig_atomic_t g_continued = 0;
volatile std::sig_atomic_t g_terminate_with_hang_up = 0;
int g_wake[2] = {-1, -1};

// The key wait blocks in its read of the keyboard, which a signal's handler cannot end where
// the call restarts, nor where the signal came just before the read began: then a timer of
// its own, whose signal restarts no call, interrupts the read a moment later.
volatile std::sig_atomic_t g_reading = 0;
volatile std::sig_atomic_t g_interrupt_armed = 0;
volatile std::sig_atomic_t g_have_interrupt = 0;
timer_t g_interrupt{};

struct Emergency {
  volatile std::sig_atomic_t armed = 0;
  int keyboard = -1;
  int screen = -1;
  termios modes{};
  char reset[128] = {};
  std::size_t reset_length = 0;
};
Emergency g_emergency;

constexpr int kTerminatingSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

// How many terminating-signal holds are taken, and the signal mask the first one found.
int g_hold_depth = 0;
sigset_t g_mask_before_hold{};
struct sigaction g_previous[NSIG];

void Wake() {
  const int saved = errno;
  if (g_wake[1] >= 0) {
    const ssize_t ignored = write(g_wake[1], "!", 1);  // a full pipe is awake already
    (void)ignored;
  }
  if (g_reading != 0 && g_have_interrupt != 0 && g_interrupt_armed == 0) {
    itimerspec soon{};
    soon.it_value.tv_nsec = 1'000'000;
    g_interrupt_armed = timer_settime(g_interrupt, 0, &soon, nullptr) == 0 ? 1 : 0;
  }
  errno = saved;
}

void OnInterrupt(int) {}

// The key wait's read found the program in the background (the shell took the terminal as
// a launcher script of the job stopped, before the program's own stop was handled, or the
// job was continued with bg): it stops, as a job that reads its terminal there does, and
// gives the terminal back in its modes first.
void OnBackgroundRead(int) {
  g_stop = 1;
  Wake();
}

// Async-signal-safe: a prepared string and tcsetattr.
void EmergencyRestore() {
  if (!g_emergency.armed) return;
  g_emergency.armed = 0;
  const ssize_t ignored = write(g_emergency.screen, g_emergency.reset, g_emergency.reset_length);
  (void)ignored;
  tcsetattr(g_emergency.keyboard, TCSANOW, &g_emergency.modes);
}

void OnTerminate(int signal) {
  // Hang-ups count as one request: a closed window sends one through the shell and one from
  // the terminal. To a stopped job the shell adds one terminate signal, and the two, pending
  // together, may be handled in either order.
  if (signal == SIGHUP && g_terminating == SIGHUP) return;
  const bool hang_up_pair = (signal == SIGHUP && g_terminating == SIGTERM) ||
                            (signal == SIGTERM && g_terminating == SIGHUP);
  if (hang_up_pair && g_terminate_with_hang_up == 0) {
    g_terminate_with_hang_up = 1;
    g_terminating = SIGHUP;
    return;
  }
  if (g_terminating != 0) {
    // Asked twice: no orderly end any more.
    EmergencyRestore();
    RestoreDefaultAction(signal);
    std::raise(signal);
    return;
  }
  g_terminating = signal;
  Wake();
}

void OnResize(int) {
  g_resized = 1;
  Wake();
}

void OnStop(int) {
  g_stop = 1;
  Wake();
}

void OnContinue(int) {
  // A stop put off while a program ran is answered: the job has been continued already, by
  // whoever continued the part of it that did stop (a launcher script).
  g_stop = 0;
  g_continued = 1;
  Wake();
}

void OnFatal(int signal, siginfo_t* info, void*) {
  EmergencyRestore();
  sigaction(signal, &g_previous[signal], nullptr);
  // A fault comes back when the instruction runs again, now to the previous handler; a
  // signal that was sent is sent again.
  if (info == nullptr || info->si_code <= 0) std::raise(signal);
}

void Catch(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

// The signals whose handlers wake the key wait; while a long call blocks they interrupt it
// instead of letting it go on.
constexpr int kWakingSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGWINCH, SIGTSTP, SIGCONT};

void SetRestartAfterSignals(bool restart) {
  for (int signal : kWakingSignals) {
    struct sigaction action {};
    if (sigaction(signal, nullptr, &action) != 0) continue;
    if (action.sa_handler == SIG_IGN || action.sa_handler == SIG_DFL) continue;
    if (restart) {
      action.sa_flags |= SA_RESTART;
    } else {
      action.sa_flags &= ~SA_RESTART;
    }
    sigaction(signal, &action, nullptr);
  }
}

// For the length of one blocking call, a signal makes it fail with EINTR.
class InterruptingSignals {
 public:
  InterruptingSignals() { SetRestartAfterSignals(false); }
  ~InterruptingSignals() { SetRestartAfterSignals(true); }
  InterruptingSignals(const InterruptingSignals&) = delete;
  InterruptingSignals& operator=(const InterruptingSignals&) = delete;
};

bool SignalWaits() {
  return g_terminating != 0 || g_stop != 0 || g_resized != 0 || g_continued != 0;
}

// The terminal went away without a hang-up signal (end of input, a read or write error, as
// when the window closes under a shell that passes no hang-up on): the run ends as after one.
void CountAsHangUp() {
  TerminationHold hold;  // no handler runs between the test and the set
  if (g_terminating == 0) g_terminating = SIGHUP;
}

void ThrowSystemError(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

KeyDecoder::Clock::time_point Now() { return KeyDecoder::Clock::now(); }

constexpr char kSuspendKey = 0x1a;  // Ctrl+Z

}  // namespace

void InstallSignalHandlers() {
  if (g_wake[0] < 0 && pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) ThrowSystemError("pipe2");
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  for (int signal : kTerminatingSignals) {
    // One ignored by whoever started the program (nohup, a background job) stays ignored.
    struct sigaction found {};
    if (sigaction(signal, nullptr, &found) == 0 && found.sa_handler == SIG_IGN) continue;
    Catch(signal, OnTerminate);
  }
  Catch(SIGWINCH, OnResize);
  Catch(SIGTSTP, OnStop);
  Catch(SIGCONT, OnContinue);
  {
    // Neither restarts the read it interrupts.
    struct sigaction background {};
    background.sa_handler = OnBackgroundRead;
    sigemptyset(&background.sa_mask);
    sigaction(SIGTTIN, &background, nullptr);
  }
  if (g_have_interrupt == 0) {
    struct sigaction interrupt {};
    interrupt.sa_handler = OnInterrupt;
    sigemptyset(&interrupt.sa_mask);
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGALRM;
    if (sigaction(SIGALRM, &interrupt, nullptr) == 0 &&
        timer_create(CLOCK_MONOTONIC, &event, &g_interrupt) == 0) {
      g_have_interrupt = 1;
    }
  }
  for (int signal : kFatalSignals) {
    struct sigaction action {};
    action.sa_sigaction = OnFatal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;
    sigaction(signal, &action, &g_previous[signal]);
  }
}

int TerminatingSignal() { return g_terminating; }

TerminationHold::TerminationHold() {
  if (g_hold_depth++ > 0) return;
  sigset_t held;
  sigemptyset(&held);
  for (int signal : kTerminatingSignals) sigaddset(&held, signal);
  sigprocmask(SIG_BLOCK, &held, &g_mask_before_hold);
}

TerminationHold::~TerminationHold() {
  if (--g_hold_depth == 0) sigprocmask(SIG_SETMASK, &g_mask_before_hold, nullptr);
}

void RaiseWithDefaultAction(int signal) {
  RestoreDefaultAction(signal);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(signal);
  std::_Exit(128 + signal);
}

PresenterOptions TerminalOptionsFromEnvironment() {
  PresenterOptions options;
  options.utf8 =
      std::setlocale(LC_CTYPE, "") != nullptr && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  // The rest of the program works on bytes, whatever the locale.
  std::setlocale(LC_CTYPE, "C");
  const char* term = std::getenv("TERM");
  options.linux_console = term != nullptr && std::strncmp(term, "linux", 5) == 0;
  return options;
}

UnixTerminal::UnixTerminal(int keyboard_fd, int screen_fd, PresenterOptions options)
    : keyboard_(keyboard_fd),
      screen_(screen_fd),
      interactive_(isatty(keyboard_fd) == 1 && isatty(screen_fd) == 1),
      presenter_(options),
      decoder_(options.utf8) {
  if (tcgetattr(keyboard_, &saved_) != 0) ThrowSystemError("tcgetattr");
  g_emergency.keyboard = keyboard_;
  g_emergency.screen = screen_;
  g_emergency.modes = saved_;
  const std::string reset = presenter_.EmergencyReset();
  g_emergency.reset_length = std::min(reset.size(), sizeof g_emergency.reset);
  std::memcpy(g_emergency.reset, reset.data(), g_emergency.reset_length);
  EnterRawMode();
  FollowWindowSize();
  Write(presenter_.Start());
}

UnixTerminal::~UnixTerminal() { Restore(); }

void UnixTerminal::EnterRawMode() {
  termios raw = saved_;
  // Every key as it is typed, unechoed and untranslated: Ctrl+C, Ctrl+\, Ctrl+S, Ctrl+Q,
  // Ctrl+U, Ctrl+Y and Enter (CR) arrive as keys, whatever the user's settings name as signal
  // keys. Only Ctrl+Z stops the program, and nothing typed or drawn is flushed by it.
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_oflag &= ~OPOST;
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | IEXTEN | ISIG);
  raw.c_lflag |= NOFLSH;
  if (keys_unread_) raw.c_lflag |= ISIG;
  raw.c_cc[VINTR] = _POSIX_VDISABLE;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  raw.c_cc[VSUSP] = kSuspendKey;
#ifdef VDSUSP
  raw.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(keyboard_, TCSADRAIN, &raw) != 0) ThrowSystemError("tcsetattr");
  raw_ = true;
  g_emergency.armed = 1;
}

void UnixTerminal::LeaveRawMode() {
  if (!raw_) return;
  g_emergency.armed = 0;
  tcsetattr(keyboard_, TCSADRAIN, &saved_);
  raw_ = false;
}

void UnixTerminal::Write(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size() && !screen_gone_) {
    const ssize_t n = write(screen_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      pollfd out{screen_, POLLOUT, 0};
      poll(&out, 1, -1);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // The screen is gone (hang-up): nobody can see the run go on, so it ends.
      screen_gone_ = true;
      LoseTerminal();
    }
  }
}

void UnixTerminal::LoseTerminal() {
  keyboard_gone_ = true;
  CountAsHangUp();
}

void UnixTerminal::FollowWindowSize() {
  winsize size{};
  if (ioctl(screen_, TIOCGWINSZ, &size) == 0) presenter_.Resize(size.ws_row, size.ws_col);
  keys_.WindowFits(presenter_.Fits());
}

void UnixTerminal::Suspend(bool by_key) {
  // What was typed before the stop is the program's: read now, it is there after the continue.
  // (After the key itself nothing more is read: the rest was typed for the shell.)
  if (!by_key) ReadAvailable(true);
  if (!StopCanBeContinued()) {
    Ring();
    return;
  }
  {
    // The shell may have the terminal back already (another process of the job, a launcher
    // script, stopped first): the terminal is given back from the background all the same,
    // without being stopped by it on the way, so that the program stops only once.
    sigset_t ttou;
    sigset_t before;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &before);
    Write(presenter_.Finish(last_screen_));
    LeaveRawMode();
    sigprocmask(SIG_SETMASK, &before, nullptr);
  }
  RestoreDefaultAction(SIGTSTP);
  // Stops here until continued. The key stops the whole job, as the terminal's own suspend
  // key does; a stop signal has reached the job already.
  if (by_key) {
    kill(0, SIGTSTP);
  } else {
    std::raise(SIGTSTP);
  }
  Catch(SIGTSTP, OnStop);
  g_continued = 1;
}

void UnixTerminal::HandleSignals() {
  if (g_terminating != 0) keyboard_gone_ = true;
  if (keyboard_gone_ || restored_) return;
  if (g_stop != 0) {
    g_stop = 0;
    Suspend(false);
  }
  bool redraw = false;
  if (g_continued != 0) {
    // Whoever had the terminal meanwhile may have changed its modes and its window.
    g_continued = 0;
    ++takings_;
    try {
      EnterRawMode();
    } catch (const std::system_error&) {
      LoseTerminal();
      return;
    }
    presenter_.Invalidate();
    Write(presenter_.Start());
    redraw = true;
  }
  if (g_resized != 0) {
    // Whatever the terminal made of the old picture, the new one is drawn whole.
    g_resized = 0;
    FollowWindowSize();
    presenter_.Invalidate();
    redraw = true;
  }
  if (redraw && presented_) Write(presenter_.Draw(last_screen_, last_cursor_));
}

void UnixTerminal::Present(const Screen& screen, CursorShape cursor) {
  if (restored_) return;
  last_screen_ = screen;
  last_cursor_ = cursor;
  presented_ = true;
  HandleSignals();
  Write(presenter_.Draw(screen, cursor));
}

void UnixTerminal::Bell() {
  // A burst of refused keys (a paste into a full line) rings once: it lasts while the
  // keyboard has more waiting.
  const bool due = keys_.BellDue();
  if (!KeyboardWaits()) keys_.KeyboardIdle();
  if (due) Ring();
}

void UnixTerminal::Ring() { Write("\a"); }

bool UnixTerminal::KeyboardWaits() {
  pollfd in{keyboard_, POLLIN, 0};
  return poll(&in, 1, 0) > 0;
}

void UnixTerminal::TakeKeys(const std::vector<DecodedKey>& keys) {
  for (const DecodedKey& key : keys) {
    if (key.refused || !keys_.Push(key.key)) Bell();
  }
}

// One byte, which poll has found waiting. The keyboard is read a byte at a time, so that
// nothing after a suspend key is taken.
UnixTerminal::Read UnixTerminal::ReadByte() {
  char byte = 0;
  const ssize_t n = read(keyboard_, &byte, 1);
  return TakeRead(n, byte, errno);
}

UnixTerminal::Read UnixTerminal::TakeRead(ssize_t n, char byte, int error) {
  if (n == 1) {
    if (byte == kSuspendKey) return Read::kSuspendKey;
    TakeKeys(decoder_.Feed(std::string_view(&byte, 1), Now()));
    return Read::kKey;
  }
  if (n == 0 || (error != EINTR && error != EAGAIN)) LoseTerminal();  // end of input, hang-up
  return Read::kNothing;
}

// The wait of a key with nothing else to wait for: the read itself, as a program that only
// reads its keyboard waits.
UnixTerminal::Waited UnixTerminal::ReadWaiting() {
  char byte = 0;
  ssize_t n = -1;
  int error = EINTR;
  g_reading = 1;
  if (!SignalWaits()) {
    n = read(keyboard_, &byte, 1);
    error = errno;
  }
  g_reading = 0;
  if (g_interrupt_armed != 0) {
    const itimerspec none{};
    timer_settime(g_interrupt, 0, &none, nullptr);
    g_interrupt_armed = 0;
  }
  if (SignalWaits()) {
    char drain[64];
    while (read(g_wake[0], drain, sizeof drain) > 0) {
    }
  }
  HandleSignals();
  Waited waited;
  waited.byte = n == 1;
  if (TakeRead(n, byte, error) == Read::kSuspendKey) Suspend(true);
  return waited;
}

// Reads what the keyboard holds now, without waiting, up to a suspend key, which stops the
// program unless it is stopping already.
void UnixTerminal::ReadAvailable(bool stopping) {
  while (!keyboard_gone_) {
    pollfd in{keyboard_, POLLIN, 0};
    const int ready = poll(&in, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    const Read read = ReadByte();
    if (read == Read::kSuspendKey && !stopping) Suspend(true);
    if (read != Read::kKey) break;
  }
  TakeKeys(decoder_.Expire(Now()));
}

// The one wait: until a key byte comes (which is read), a signal wakes it, the decoder's
// time is up (a lone Esc, a sequence cut short) or `other` (when given) can be read; with
// nothing but the keyboard to wait for, the read itself. Without `block` it only looks. Says
// whether a byte was read and whether `other` is ready.
UnixTerminal::Waited UnixTerminal::WaitForInput(bool block, int other) {
  int timeout_ms = block ? -1 : 0;
  if (const auto deadline = decoder_.Deadline(); deadline && block) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Now());
    timeout_ms = static_cast<int>(std::max<std::int64_t>(0, left.count()));
  }
  if (timeout_ms < 0 && other < 0 && g_have_interrupt != 0) return ReadWaiting();
  // A descriptor below 0 is left out of the wait.
  pollfd fds[3] = {{keyboard_, POLLIN, 0}, {g_wake[0], POLLIN, 0}, {other, POLLIN, 0}};
  const int ready = poll(fds, 3, timeout_ms);
  if (ready < 0) {
    if (errno != EINTR) LoseTerminal();
    return {};
  }
  if (fds[1].revents != 0) {
    char drain[64];
    while (read(g_wake[0], drain, sizeof drain) > 0) {
    }
  }
  const int takings = takings_;
  HandleSignals();
  Waited waited;
  waited.other = fds[2].revents != 0;
  // After a stop the shell may have read what was waiting: poll again before reading.
  if (fds[0].revents != 0 && takings == takings_ && !keyboard_gone_) {
    if (ReadByte() == Read::kSuspendKey) Suspend(true);
    waited.byte = true;
  } else {
    TakeKeys(decoder_.Expire(Now()));
  }
  return waited;
}

std::optional<std::string> UnixTerminal::ReadKey(bool wait) {
  HandleSignals();
  if (g_terminating != 0) return std::nullopt;  // keys typed before it no longer count
  // Without waiting, the bytes that wait are read until they make a key.
  while (keys_.Empty() && !keyboard_gone_ && g_terminating == 0) {
    if (!WaitForInput(wait).byte && !wait) break;
  }
  HandleSignals();
  if (auto key = keys_.Pop()) return key;
  if (keyboard_gone_) return std::nullopt;
  return std::string();
}

std::optional<std::string> UnixTerminal::ReadKeyUntilReady(int ready) {
  HandleSignals();
  if (g_terminating != 0) return std::nullopt;
  bool over = false;
  while (keys_.Empty() && !keyboard_gone_ && g_terminating == 0 && !over) {
    over = WaitForInput(true, ready).other;
  }
  HandleSignals();
  if (auto key = keys_.Pop()) return key;
  if (keyboard_gone_) return std::nullopt;
  return std::string();
}

void UnixTerminal::DiscardKeys() {
  ReadAvailable();
  keys_.Clear();
}

void UnixTerminal::Pause() {
  timespec left{0, 300'000'000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR && g_terminating == 0) {
  }
}

// While nothing reads the keys, Ctrl+Z is the terminal's own suspend key, and the signal
// that it sends stops the program.
class UnixTerminal::KeysUnread {
 public:
  explicit KeysUnread(UnixTerminal& terminal) : terminal_(terminal) { Set(true); }
  ~KeysUnread() { Set(false); }
  KeysUnread(const KeysUnread&) = delete;
  KeysUnread& operator=(const KeysUnread&) = delete;

 private:
  void Set(bool unread) {
    terminal_.keys_unread_ = unread;
    if (!terminal_.raw_) return;
    try {
      terminal_.EnterRawMode();
    } catch (const std::system_error&) {
      terminal_.LoseTerminal();
    }
  }
  UnixTerminal& terminal_;
};

std::optional<int> UnixTerminal::BlockingCall(const std::function<int()>& call) {
  KeysUnread unread(*this);
  for (;;) {
    HandleSignals();
    if (keyboard_gone_ || g_terminating != 0) return std::nullopt;
    int result = -EINTR;
    {
      InterruptingSignals interrupting;
      if (!SignalWaits()) result = call();
    }
    if (result != -EINTR) return result;
  }
}

void UnixTerminal::AwaitProgram(const std::function<bool()>& ended) {
  KeysUnread unread(*this);
  for (;;) {
    // A stop gives the terminal back at once, whoever else in the job the shell has stopped
    // already; the program goes on running apart, and after the continue the screen is whole
    // again while it still works. A terminating signal waits for its end.
    HandleSignals();
    const bool answering = !keyboard_gone_ && !restored_;
    bool done = false;
    {
      InterruptingSignals interrupting;
      if (!answering || (g_stop == 0 && g_continued == 0 && g_resized == 0)) done = ended();
    }
    if (done) return;
  }
}

void UnixTerminal::TakeBack() {
  // A stop asked for after the program ended takes effect now, before anything is drawn.
  HandleSignals();
  if (restored_ || keyboard_gone_) return;
  try {
    EnterRawMode();
  } catch (const std::system_error&) {
    LoseTerminal();
    return;
  }
  FollowWindowSize();
  presenter_.Invalidate();
}

void UnixTerminal::Restore() {
  if (restored_) return;
  restored_ = true;
  if (raw_) Write(presenter_.FinishRun(last_screen_));
  LeaveRawMode();
}

}  // namespace vellicor
