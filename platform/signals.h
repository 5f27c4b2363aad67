#pragma once
// The signals that end the program, in one place for all four programs,
// and the little that is done in the signal handler itself before the
// program ends on one: the hooks (give the terminal back, end the printer
// command's process group) and the removal of the temporary files that are
// being written. Everything here that a handler runs is async-signal-safe.

#include <signal.h>

#include <array>
#include <string>

namespace trevol {

// The signals by which a user or the system asks the program to end.
inline constexpr std::array kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Signals whose default action ends the process at once (a fault of the
// program, an abort, a timer or user signal nobody asked for).
inline constexpr std::array kFatalSignals = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT,   SIGTRAP, SIGSYS,
                                             SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO};

// A function safe to call in a signal handler.
using SignalHook = void (*)() noexcept;

// Adds a hook to those run when the program ends from a signal handler;
// a hook added twice runs once. There is room for a few.
void addSignalHook(SignalHook hook);

// Runs the hooks in the order they were added, then removes the temporary
// files being written. Async-signal-safe.
void runSignalHooks() noexcept;

// Installs, once, handlers of the fatal signals that run the hooks and then
// hand the signal on to the action it had before, so that the program ends
// as it would have (a core dump, the status of the signal).
void runSignalHooksOnFatalSignals();

// For the companions, which have no key wait to act on a signal: an ending
// signal runs the hooks and ends the program by the same signal; a signal
// the program was started with ignored stays ignored. A write beyond the
// file size limit (ulimit -f) fails with EFBIG and is reported like any
// failed write instead of ending the program. The fatal signals run the
// hooks too.
void endCompanionOnSignals();

// Holds back the ending signals while it exists: for the moment between
// making a temporary file and handing it to the signal handlers, so that
// no signal ends the program in between. A signal that comes meanwhile is
// taken when they are let through again.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// A temporary file that a signal ending the program removes, from its
// making until it is given its final name (or removed by the program).
// A temporary directory is removed after every watched file, so that the
// files watched in it are gone first; one that still holds others stays.
// There is room for a few at a time; a path beyond that, or too long, is
// left to the next run's clean-up, as after a kill.
class WatchedTemporaryFile {
 public:
  enum class Kind { File, Directory };

  WatchedTemporaryFile() = default;
  explicit WatchedTemporaryFile(const std::string& path, Kind kind = Kind::File);
  WatchedTemporaryFile(const WatchedTemporaryFile&) = delete;
  WatchedTemporaryFile& operator=(const WatchedTemporaryFile&) = delete;
  WatchedTemporaryFile(WatchedTemporaryFile&& other) noexcept;
  WatchedTemporaryFile& operator=(WatchedTemporaryFile&& other) noexcept;
  ~WatchedTemporaryFile() { forget(); }

  // The file is no longer the signal handler's to remove.
  void forget() noexcept;

 private:
  int slot_ = -1;
};

}  // namespace trevol
