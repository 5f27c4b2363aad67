// What the signal handlers do before the program ends on a signal, tried
// in a child process that is ended by it: every hook runs once, the
// temporary files handed to them are removed and those forgotten are not,
// and the program ends by the signal that came.

#include "platform/signals.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "testing/temp_dir.h"

namespace trevol {
namespace {

using testing::TempDir;

int g_hookOutput = -1;

void sayFirst() noexcept { [[maybe_unused]] ssize_t n = ::write(g_hookOutput, "1", 1); }
void saySecond() noexcept { [[maybe_unused]] ssize_t n = ::write(g_hookOutput, "2", 1); }

struct Ended {
  int status;
  std::string hooksSaid;
};

// Runs `body` in a child with the companions' handlers and the hooks in
// place; what the hooks wrote and how the child ended.
template <typename Body>
Ended inChild(Body body) {
  int ends[2];
  EXPECT_EQ(::pipe(ends), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ends[0]);
    g_hookOutput = ends[1];
    struct rlimit none {
      0, 0
    };
    ::setrlimit(RLIMIT_CORE, &none);
    for (int signal : kEndingSignals) ::signal(signal, SIG_DFL);
    addSignalHook(sayFirst);
    addSignalHook(saySecond);
    addSignalHook(sayFirst);
    endCompanionOnSignals();
    body();
    ::_exit(0);
  }
  ::close(ends[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::string said;
  char byte;
  while (::read(ends[0], &byte, 1) == 1) said += byte;
  ::close(ends[0]);
  return {status, said};
}

TEST(Signals, AnEndingOrFatalSignalRunsEachHookOnceRemovesTheWatchedFilesThenDirectoriesAndEndsByThatSignal) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1}) {
    SCOPED_TRACE(::strsignal(signal));
    TempDir dir;
    dir.write("watched", "being written");
    dir.write("forgotten", "put in place");
    dir.write("unwatched", "someone else's");
    std::filesystem::create_directory(dir.file("work"));
    dir.write("work/index", "being built");
    Ended ended = inChild([&] {
      // The directory is watched before the file in it.
      WatchedTemporaryFile work(dir.file("work"), WatchedTemporaryFile::Kind::Directory);
      WatchedTemporaryFile index(dir.file("work/index"));
      WatchedTemporaryFile watched(dir.file("watched"));
      WatchedTemporaryFile forgotten(dir.file("forgotten"));
      forgotten.forget();
      ::raise(signal);
    });
    EXPECT_TRUE(WIFSIGNALED(ended.status) && WTERMSIG(ended.status) == signal) << "status " << ended.status;
    EXPECT_EQ(ended.hooksSaid, "12");
    EXPECT_FALSE(dir.exists("watched"));
    EXPECT_FALSE(dir.exists("work")) << "the directory was not emptied first";
    EXPECT_TRUE(dir.exists("forgotten"));
    EXPECT_TRUE(dir.exists("unwatched"));
  }
}

TEST(Signals, ASignalHeldBackWhileAFileIsHandedOverComesAfterAndFindsItWatched) {
  TempDir dir;
  Ended ended = inChild([&] {
    EndingSignalsHeld held;
    ::raise(SIGTERM);
    dir.write("after", "written while the signal waited");
    dir.write("new", "made while the signal waited");
    static WatchedTemporaryFile watched(dir.file("new"));
  });
  EXPECT_TRUE(WIFSIGNALED(ended.status) && WTERMSIG(ended.status) == SIGTERM) << "status " << ended.status;
  EXPECT_TRUE(dir.exists("after")) << "the signal was not held back";
  EXPECT_FALSE(dir.exists("new"));
}

TEST(Signals, ASignalIgnoredAtTheStartStaysIgnoredAndAFileSizeLimitIsNoSignal) {
  Ended ended = inChild([] {
    ::signal(SIGHUP, SIG_IGN);
    endCompanionOnSignals();
    ::raise(SIGHUP);
    ::raise(SIGXFSZ);
  });
  EXPECT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 0) << "status " << ended.status;
  EXPECT_EQ(ended.hooksSaid, "");
}

}  // namespace
}  // namespace trevol
