# The two commands a newcomer needs:  make run   and   make test
# Each first installs what it needs and the machine lacks (scripts/install-deps).
BUILD ?= build
ASAN_BUILD ?= build-asan
PACKAGE_BUILD ?= build-package
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
# Warnings are errors in every build of this Makefile, as in CI, so that
# make run and make test compile build/ with the same flags and the second
# reuses what the first built. WERROR=OFF makes them warnings again (for a
# compiler newer than the code, say); packagers calling cmake themselves
# get warnings only.
WERROR ?= ON
# The logs name what is built; no "Entering directory" lines of the
# recursive makes (cmake's included).
MAKEFLAGS += --no-print-directory

.PHONY: all build run test test-plain test-sanitize bench install package format clean

all: build

build:
	scripts/install-deps build
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTREVOL_WERROR=$(WERROR) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/trevol

# The last two lines sum up each build: the sanitizer build's as its run
# ends, then the plain build's again.
test: test-plain test-sanitize
	@cat $(BUILD)/test-summary.txt

test-plain:
	scripts/install-deps build test
	$(MAKE) build
	scripts/run-tests $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize:
	scripts/install-deps build test
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTREVOL_SANITIZE=ON -DTREVOL_WERROR=$(WERROR)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	scripts/run-tests $(ASAN_BUILD) --output-on-failure -j $(JOBS) -LE no-sanitize

# Benchmarks print their figures beside a baseline of the same run.
#   make bench BENCH_ONLY="index descendant"       some of them
#   make bench BENCH_AGAINST=c33d4ec [BENCH_ROUNDS=3]
#     an earlier commit's benchmarks alternately with these, one table of both
BENCH_ROUNDS ?= 2
bench: build
ifdef BENCH_AGAINST
	JOBS=$(JOBS) scripts/bench-against $(BENCH_AGAINST) $(BUILD) $(BENCH_ROUNDS) $(BENCH_ONLY)
else ifdef BENCH_ONLY
	for name in $(BENCH_ONLY); do ./$(BUILD)/bench/trevol_bench $$name || exit 1; done
else
	./$(BUILD)/bench/trevol_bench
endif

# make install PREFIX=/usr DESTDIR=/tmp/stage
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# A Debian package of a Release build: $(PACKAGE_BUILD)/trevol_VERSION_ARCH.deb
package:
	scripts/install-deps build package
	cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	cd $(PACKAGE_BUILD) && cpack -G DEB

# Lays out every C++ source as .clang-format says (CI fails on a file it
# would change).
format:
	git ls-files '*.cc' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(PACKAGE_BUILD)
