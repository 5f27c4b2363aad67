// Benchmarks of TREVOL, each beside a baseline measured in the same run (the
// machines are shared and noisy; only figures of one run compare). Each
// benchmark runs in a process of its own, and each of its measurements in
// a child process of that, so that the peak memory reported is that
// measurement's alone.
//
//   build/bench/trevol_bench            every benchmark
//   build/bench/trevol_bench NAME       one of them

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iterator>

#include "bench/benchmarks.h"

namespace {

struct NamedBenchmark {
  const char* name;
  void (*run)();
};

// Every benchmark, in the order `make bench` runs them. To add one: write
// bench/NAME_bench.cc with a function that prints a heading and its
// figures through the harness (bench/harness.h), each beside a baseline
// of the same run; declare it in bench/benchmarks.h, add a row here and
// the file to bench/CMakeLists.txt. Its name is what `trevol_bench NAME`
// and `make bench BENCH_ONLY=NAME` run.
constexpr NamedBenchmark kBenchmarks[] = {
    {"index", trevol::bench::benchmarkIndexBuild},       {"ahnentafel", trevol::bench::benchmarkAhnentafelChart},
    {"search", trevol::bench::benchmarkNameSearch},      {"descendant", trevol::bench::benchmarkDescendantChart},
    {"terminal", trevol::bench::benchmarkTerminal},      {"export", trevol::bench::benchmarkExport},
    {"printer", trevol::bench::benchmarkPrinter},        {"programs", trevol::bench::benchmarkPrograms},
    {"collapse", trevol::bench::benchmarkCollapseCount},
};

// Each benchmark runs in a process of its own, started afresh: a forked
// measurement inherits the resident memory of its parent, so one that ran
// after another would report the other's memory as its own.
int runEachInItsOwnProcess(const char* self) {
  for (const NamedBenchmark& benchmark : kBenchmarks) {
    std::fflush(stdout);
    pid_t child = ::fork();
    if (child < 0) return 1;
    if (child == 0) {
      ::execl(self, self, benchmark.name, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) return runEachInItsOwnProcess("/proc/self/exe");
  for (const NamedBenchmark& benchmark : kBenchmarks) {
    if (std::strcmp(argv[1], benchmark.name) == 0) {
      benchmark.run();
      return 0;
    }
  }
  std::fprintf(stderr, "usage: trevol_bench [");
  for (const NamedBenchmark& benchmark : kBenchmarks) {
    std::fprintf(stderr, "%s%s", benchmark.name, &benchmark == std::end(kBenchmarks) - 1 ? "]\n" : " | ");
  }
  return 2;
}
