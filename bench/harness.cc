/*
 * Runs work in forked children and brings the figures back to the parent. A measurement is
 * repeated, each time in a new child that writes one Measurement into a pipe; the parent reads it
 * first and then reaps the child for its peak memory. A program started inside such a child is a
 * further process, whose own peak travels back in the Measurement and replaces the child's.
 */
#include "bench/harness.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace trevol::bench {
namespace {

constexpr int kRuns = 5;

}  // namespace

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double waitForPeakMiB(int child, int& status) {
  rusage usage{};
  status = 0;
  ::wait4(child, &status, 0, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}

Result measureOnce(const std::function<Measurement()>& benchmark) {
  int fds[2];
  if (::pipe(fds) != 0) std::abort();
  std::fflush(stdout);
  pid_t child = ::fork();
  if (child < 0) std::abort();
  if (child == 0) {
    ::close(fds[0]);
    Measurement m = benchmark();
    // Leaving by _exit skips the destructors and exit handlers inherited through the fork, so they
    // run in the parent alone.
    if (::write(fds[1], &m, sizeof m) != static_cast<ssize_t>(sizeof m)) ::_exit(1);
    ::_exit(0);
  }
  ::close(fds[1]);
  Result result;
  // With the parent's write end closed, a child that dies early gives end of file here, so the
  // read comes up short instead of waiting forever.
  if (::read(fds[0], &result.measurement, sizeof result.measurement) !=
      static_cast<ssize_t>(sizeof result.measurement)) {
    std::fprintf(stderr, "benchmark child failed\n");
    std::exit(1);
  }
  ::close(fds[0]);
  int status = 0;
  result.peakMiB = waitForPeakMiB(child, status);
  if (result.measurement.programPeakMiB > 0) result.peakMiB = result.measurement.programPeakMiB;
  return result;
}

Result measure(const std::function<Measurement()>& benchmark) {
  Result best = measureOnce(benchmark);
  for (int run = 1; run < kRuns; ++run) {
    Result next = measureOnce(benchmark);
    // Taken before best may be replaced: after 2.0 s at 50 MiB, a run of 1.5 s at 40 MiB leaves
    // 1.5 s with 50 MiB.
    double peak = std::max(best.peakMiB, next.peakMiB);
    if (next.measurement.seconds < best.measurement.seconds) best = next;
    best.peakMiB = peak;
  }
  return best;
}

void inChildProcess(const std::function<void()>& work) {
  // The child flushes stdout itself before it exits, so text still buffered at the fork would be
  // printed twice.
  std::fflush(stdout);
  pid_t child = ::fork();
  if (child < 0) std::abort();
  if (child == 0) {
    work();
    std::fflush(stdout);
    ::_exit(0);
  }
  int status = 0;
  waitForPeakMiB(child, status);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "a benchmark's preparation failed\n");
    std::exit(1);
  }
}

Measurement runProgram(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::fflush(stdout);
  Clock::time_point start = Clock::now();
  pid_t child = ::fork();
  if (child < 0) std::abort();
  if (child == 0) {
    // execv returns only when it fails; the 127 then reaches the parent as a nonzero exit, which
    // ends the benchmark.
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  Measurement m;
  m.programPeakMiB = waitForPeakMiB(child, status);
  m.seconds = secondsSince(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s ended with status %d\n", arguments.front().c_str(), status);
    std::exit(1);
  }
  return m;
}

double perSecond(const Measurement& m) { return static_cast<double>(m.items) / m.seconds; }

void printRecordsLine(const char* what, const Result& r) {
  std::printf("  %-44s %11" PRId64 " records %7.2f s %6.2f M/s  peak RSS %6.1f MiB\n", what, r.measurement.items,
              r.measurement.seconds, perSecond(r.measurement) / 1e6, r.peakMiB);
}

std::string buildDirectory() {
  // Two levels up from the running executable: /b/bench/run gives /b.
  return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path().string();
}

std::string programDirectory() {
  const char* chosen = std::getenv("TREVOL_BENCH_PROGRAMS");
  return chosen != nullptr && *chosen != '\0' ? std::string(chosen) : buildDirectory();
}

}  // namespace trevol::bench
