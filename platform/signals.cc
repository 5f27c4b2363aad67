/*
 * Runs registered hooks and removes watched temporary files and directories when a signal arrives,
 * then raises the signal again under its former or default action. The main flow fills fixed
 * tables and publishes each entry through a count or flag that the handlers read. Both handlers do
 * their cleanup through runSignalHooks.
 */
#include "platform/signals.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

namespace trevol {
namespace {

// What the handlers read is written by the main flow before it is marked
// in use, and marked unused before it changes; a handler never writes it.
constexpr std::size_t kHookRoom = 4;
SignalHook g_hooks[kHookRoom] = {};
volatile std::sig_atomic_t g_hookCount = 0;

constexpr std::size_t kTemporaryRoom = 8;
char g_temporaryPaths[kTemporaryRoom][PATH_MAX] = {};
volatile std::sig_atomic_t g_temporaryInUse[kTemporaryRoom] = {};
volatile std::sig_atomic_t g_temporaryIsDirectory[kTemporaryRoom] = {};

std::array<struct sigaction, kFatalSignals.size()> g_fatalActionsBefore;
bool g_fatalInstalled = false;
// A handler for a stack that has overflowed runs on a stack of its own.
alignas(16) std::array<char, 64 * 1024> g_signalStack;

void onFatalSignal(int signal) {
  runSignalHooks();
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    // The former action must be back before the raise, or the signal would return to this handler
    // without end.
    if (kFatalSignals[i] == signal) ::sigaction(signal, &g_fatalActionsBefore[i], nullptr);
  }
  // A fault of an instruction comes again on return; a signal sent comes
  // again from here.
  ::raise(signal);
}

// The signal is blocked while its handler runs, so the raise takes effect on return, under the
// default action.
void onEndingSignal(int signal) {
  runSignalHooks();
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

void addSignalHook(SignalHook hook) {
  for (int i = 0; i < g_hookCount; ++i) {
    if (g_hooks[i] == hook) return;
  }
  if (static_cast<std::size_t>(g_hookCount) == kHookRoom) return;
  g_hooks[g_hookCount] = hook;
  // Keeps the compiler from moving the hook's store past the count, so a handler that sees the new
  // count finds the hook in place.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_hookCount = g_hookCount + 1;
}

void runSignalHooks() noexcept {
  // The interrupted code may be about to read errno from a call of its own.
  int saved = errno;
  for (int i = 0; i < g_hookCount; ++i) g_hooks[i]();
  for (std::size_t i = 0; i < kTemporaryRoom; ++i) {
    if (g_temporaryInUse[i] && !g_temporaryIsDirectory[i]) ::unlink(g_temporaryPaths[i]);
  }
  // Directories come second because rmdir removes only empty ones.
  for (std::size_t i = 0; i < kTemporaryRoom; ++i) {
    if (g_temporaryInUse[i] && g_temporaryIsDirectory[i]) ::rmdir(g_temporaryPaths[i]);
  }
  errno = saved;
}

void runSignalHooksOnFatalSignals() {
  // A second installation would save onFatalSignal as the former action, and its raise would come
  // back to it forever.
  if (g_fatalInstalled) return;
  g_fatalInstalled = true;
  stack_t stack{};
  stack.ss_sp = g_signalStack.data();
  stack.ss_size = g_signalStack.size();
  ::sigaltstack(&stack, nullptr);
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_NODEFER | SA_ONSTACK;
    ::sigaction(kFatalSignals[i], &action, &g_fatalActionsBefore[i]);
  }
}

void endCompanionOnSignals() {
  ::signal(SIGXFSZ, SIG_IGN);
  for (int signal : kEndingSignals) {
    struct sigaction before {};
    ::sigaction(signal, nullptr, &before);
    // A signal already ignored, as nohup leaves SIGHUP, stays ignored.
    if (before.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    for (int other : kEndingSignals) sigaddset(&action.sa_mask, other);
    ::sigaction(signal, &action, nullptr);
  }
  runSignalHooksOnFatalSignals();
}

EndingSignalsHeld::EndingSignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (int signal : kEndingSignals) sigaddset(&held, signal);
  ::sigprocmask(SIG_BLOCK, &held, &previous_);
}

// Puts back the earlier mask rather than unblocking, so an inner hold leaves an outer one in
// force.
EndingSignalsHeld::~EndingSignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

WatchedTemporaryFile::WatchedTemporaryFile(const std::string& path, Kind kind) {
  // The ending zero needs a byte too. A longer path goes unwatched, as does one that finds every
  // slot taken.
  if (path.size() >= PATH_MAX) return;
  for (std::size_t i = 0; i < kTemporaryRoom; ++i) {
    if (g_temporaryInUse[i]) continue;
    std::memcpy(g_temporaryPaths[i], path.c_str(), path.size() + 1);
    g_temporaryIsDirectory[i] = kind == Kind::Directory;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_temporaryInUse[i] = 1;
    slot_ = static_cast<int>(i);
    return;
  }
}

WatchedTemporaryFile::WatchedTemporaryFile(WatchedTemporaryFile&& other) noexcept
    : slot_(std::exchange(other.slot_, -1)) {}

WatchedTemporaryFile& WatchedTemporaryFile::operator=(WatchedTemporaryFile&& other) noexcept {
  if (this != &other) {
    forget();
    slot_ = std::exchange(other.slot_, -1);
  }
  return *this;
}

void WatchedTemporaryFile::forget() noexcept {
  if (slot_ < 0) return;
  // Unmarked first, so that a handler does not act on a path while the slot's next user writes it;
  // the file itself stays.
  g_temporaryInUse[slot_] = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  slot_ = -1;
}

}  // namespace trevol
