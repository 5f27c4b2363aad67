#!/usr/bin/env bash
# A bounded fuzz run: builds the fuzz configuration with clang and runs
# every target for FUZZ_SECONDS (60 unless set; the four small, fast targets
# get half of it) from its kept corpus and regression inputs. The random
# seed is fixed (FUZZ_SEED, 1 unless set) and every run starts from the kept
# inputs alone, so that a run on a slower machine tries, as far as the
# fuzzer is deterministic, the first part of what a longer run tried. A
# crash input is kept under build-fuzz/crashes/<target>/ and shown in hex,
# to be added to fuzz/regressions/<target>/ once the fault is fixed; the run
# then fails. Without clang or its fuzzer runtime the run is skipped with a
# message and does not fail.
set -uo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-60}"
seed="${FUZZ_SEED:-1}"
build="${FUZZ_BUILD:-build-fuzz}"
jobs="${FUZZ_BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}"
[ "$jobs" -gt 8 ] && jobs=8

skip() {
  echo "fuzz: SKIPPED, $1"
  exit 0
}

command -v clang++ >/dev/null || skip "clang++ is not installed (apt-get install clang)"
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }\n' >"$probe/probe.cc"
clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cc" -o "$probe/probe" 2>"$probe/log" ||
  skip "clang++ cannot link a fuzzer (apt-get install libclang-rt-14-dev): $(head -1 "$probe/log")"

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTREVOL_FUZZ=ON >"$probe/configure.log" 2>&1 || { cat "$probe/configure.log"; exit 1; }
cmake --build "$build" --target fuzzers -j "$jobs" || exit 1

passed=0
failed=0
for fuzzer in "$build"/fuzz/fuzz_*; do
  target="${fuzzer##*/fuzz_}"
  work="$build/work/$target"
  crashes="$build/crashes/$target"
  rm -rf "$work" "$crashes"
  mkdir -p "$work" "$crashes"
  seeds=()
  for kept in fuzz/corpus/"$target" fuzz/regressions/"$target"; do
    [ -d "$kept" ] && seeds+=("$kept")
  done
  budget="$seconds"
  case "$target" in numbers | dates | index_reader | name_tree) budget=$(((seconds + 1) / 2)) ;; esac
  echo "fuzz: $target for ${budget}s"
  if "$fuzzer" "$work" "${seeds[@]}" -seed="$seed" -max_total_time="$budget" -timeout=10 -rss_limit_mb=2048 \
      -dict=fuzz/fuzz.dict -print_final_stats=1 -artifact_prefix="$crashes/" >"$build/$target.log" 2>&1; then
    passed=$((passed + 1))
    grep -E '^stat::number_of_executed_units' "$build/$target.log" || true
  else
    failed=$((failed + 1))
    tail -60 "$build/$target.log"
    for crash in "$crashes"/*; do
      [ -f "$crash" ] || continue
      echo "fuzz: $target kept $crash:"
      od -An -tx1 -v "$crash" | head -40
    done
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
