#pragma once
// The harness every benchmark runs on: a measurement made in a child
// process of its own, so that the peak resident memory reported is that
// measurement's alone, the fastest of a few runs kept, and the lines that
// print a figure beside its baseline of the same run (the machines are
// shared and noisy; only figures of one run compare).

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace trevol::bench {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start);

// What one benchmark reports: the records (or other items) it handled, the
// seconds it took, and the bytes it sent to the terminal, if any. Plain
// data: it travels from the child process through a pipe.
struct Measurement {
  std::int64_t items = 0;
  double seconds = 0;
  std::int64_t outputBytes = 0;
  // The peak resident memory of the program the benchmark ran as a process
  // of its own, when it ran one: that is then the figure reported.
  double programPeakMiB = 0;
};

struct Result {
  Measurement measurement;
  double peakMiB = 0;
};

// Runs `benchmark` once in a child process and returns what it measured
// with the child's peak resident memory.
Result measureOnce(const std::function<Measurement()>& benchmark);

// The fastest of a few runs: on a shared machine the others were slowed by
// somebody else. The peak memory is the highest of them.
Result measure(const std::function<Measurement()>& benchmark);

// The peak resident memory of a child process that has ended, in MiB, as
// wait4 reports it; the child's exit status in `status`.
double waitForPeakMiB(int child, int& status);

// Does `work` in a child process and waits for it: for making a large
// database without growing this process, whose resident memory at a fork
// becomes the floor of the peak a program started from there reports
// (the kernel keeps the larger of the two across exec).
void inChildProcess(const std::function<void()>& work);

// Runs a program with its arguments (the first is the program's path),
// its output and its errors to /dev/null, and waits for it: the seconds it took and its
// peak memory. A program that fails ends the benchmark.
Measurement runProgram(const std::vector<std::string>& arguments);

double perSecond(const Measurement& m);

// One line of figures: the records handled, the seconds, the records a
// second and the peak memory.
void printRecordsLine(const char* what, const Result& r);

// The programs the benchmarks run as processes of their own (trevol,
// trevol-import, trevol-export): those beside this benchmark in the build
// directory, or those of the build directory TREVOL_BENCH_PROGRAMS names,
// so that an earlier commit's programs are measured in the same run.
std::string programDirectory();
// The build directory of this benchmark (its demo database is there).
std::string buildDirectory();

}  // namespace trevol::bench
