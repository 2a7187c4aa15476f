# The two commands: `make run` builds the program folder and starts Folivo,
# `make test` builds everything and runs the whole test suite.
BUILD   ?= build
JOBS    ?= 2
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps configure build dist run test crashtest bench fuzz clean

all: dist

deps:
	@./scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

# The program folder alone: fv, the dialog library, fvtool, the tutorial and the desktop entry.
dist: configure
	@cmake --build $(BUILD) -j$(JOBS) --target fv fv_dialogs fvtool fv_timer fv_tutorial fv_desktop
	@echo "Program folder: $(BUILD)/dist"

run: dist
	cd $(BUILD)/dist && ./fv

# Everything: the program folder, the tests and the benchmarks.
build: configure
	@cmake --build $(BUILD) -j$(JOBS)

test: build
	@./scripts/run-tests.sh $(BUILD) $(JOBS)

# The long form of the crash test: 200 kills for each of the six writers, the
# start-up recovery after every kill and the whole program started after every
# fifth (CRASH_PROGRAM_EVERY=1: after every kill). Figures per writer at the end.
CRASH_KILLS ?= 200
CRASH_PROGRAM_EVERY ?= 5
crashtest: build
	FV_CRASH_KILLS=$(CRASH_KILLS) FV_CRASH_PROGRAM_EVERY=$(CRASH_PROGRAM_EVERY) $(BUILD)/tests/CrashTest

bench: build
	@for b in $(BUILD)/bench/fv_bench_*; do $$b; done

# libFuzzer targets (clang, ASan+UBSan): make fuzz FUZZER=xml|rtf|reminder|search|old FUZZ_TIME=600
FUZZ_TIME ?= 60
FUZZER ?= xml
FUZZ_SEEDS_xml = tests/data Tutorial
FUZZ_SEEDS_rtf = tests/data/rtf tests/data/rtf-found
FUZZ_SEEDS_reminder = tests/data
FUZZ_SEEDS_search = tests/data Tutorial tests/fuzz/findings
FUZZ_SEEDS_old = tests/fuzz/old-seeds
fuzz:
	@FV_WITH_FUZZ=1 ./scripts/install-deps.sh
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -DFV_FUZZ=ON -DBUILD_TESTING=OFF -DFV_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build build-fuzz -j$(JOBS) --target fv_fuzz_$(FUZZER)
	@mkdir -p build-fuzz/corpus-$(FUZZER)
	build-fuzz/tests/fuzz/fv_fuzz_$(FUZZER) -max_total_time=$(FUZZ_TIME) -max_len=65536 -timeout=20 -artifact_prefix=build-fuzz/ build-fuzz/corpus-$(FUZZER) $(FUZZ_SEEDS_$(FUZZER))

clean:
	rm -rf $(BUILD) build-fuzz
