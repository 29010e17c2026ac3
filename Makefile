# make run    installs what is missing, builds, generates the content, plays.
# make test   the same set-up, then every test headless (and the sanitizer run in CI).
# make bench  the benchmarks.
# make fuzz   every reader under libFuzzer (clang), FUZZ_SECONDS each;
#             fuzz-smoke a few seconds each (CI), fuzz-corpus keeps what was found.
# make format the house format over the tree; format-check fails on a file it would change.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# RESOURCES=packed plays from the packed archives instead of the loose files.
RESOURCES ?= loose

.PHONY: all deps configure build run test test-asan bench fuzz fuzz-smoke fuzz-corpus format format-check clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
ifeq ($(RESOURCES),packed)
	@cmake --build $(BUILD) --target packed_content
	cd $(BUILD)/run-packed && ../brindlewick
else
	cd $(BUILD)/run && ../brindlewick
endif

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan:
	@LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:fast_unwind_on_malloc=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  $(MAKE) --no-print-directory test BUILD=build-asan CMAKE_FLAGS="-DBRINDLEWICK_SANITIZE=ON -DBRINDLEWICK_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug"

bench: build
	@$(BUILD)/bench/benchmarks

# Seeds come from fuzz/corpus/, fuzz/regressions/, fuzz_seeds and the
# generated content of the normal build; the smoke run needs no normal build.
# FUZZ_FLAGS adds libFuzzer flags; FUZZ_WORKERS gives a target several processes on one
# corpus ("4", or "script:6 *:2"); FUZZ_RUNS stops a target after that many runs in all.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 4
fuzz: build
	@cmake --build $(BUILD) --target packed_content
	@BUILD_JOBS=$(JOBS) bash fuzz/run.sh $(BUILD) build-fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS)

fuzz-smoke:
	@BUILD_JOBS=$(JOBS) bash fuzz/run.sh --smoke $(BUILD) build-fuzz 5 $(FUZZ_JOBS)

# Merges what the runs found into fuzz/corpus/ (only inputs that add coverage).
fuzz-corpus:
	@bash fuzz/merge.sh build-fuzz

format:
	@bash scripts/format.sh

format-check:
	@bash scripts/format.sh --check

clean:
	rm -rf $(BUILD) build-asan build-fuzz fuzz-out
