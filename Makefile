# The two commands of the README (make test, make demo), plus make bench.
BUILD    ?= build
JOBS     ?= $(shell nproc)
MAKEFLAGS += --no-print-directory
SANITIZE ?= 0
TSAN     ?= 0
# Test executables a run covers (a ctest -R pattern); empty runs them all.
TESTS    ?=
CMAKE_FLAGS ?=

ifeq ($(SANITIZE),1)
  CMAKE_FLAGS += -DVELK_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DVELK_BENCH=OFF
  export ASAN_OPTIONS  := detect_leaks=1:abort_on_error=0
  export LSAN_OPTIONS  := suppressions=$(CURDIR)/.ci/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS := print_stacktrace=1:halt_on_error=1
endif
ifeq ($(TSAN),1)
  CMAKE_FLAGS += -DVELK_THREAD_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DVELK_BENCH=OFF
  export TSAN_OPTIONS := suppressions=$(CURDIR)/.ci/tsan.supp:second_deadlock_stack=1:history_size=4
endif

.PHONY: deps configure build test demo bench clean

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) $(if $(TESTS),-R '$(TESTS)')

demo: build
	@if [ -x $(BUILD)/examples/demo/velk-demo ]; then \
	  $(BUILD)/examples/demo/velk-demo --out demo-out; \
	else \
	  $(BUILD)/tools/devserver/velk-devserver --port 0 --config tools/devserver/config.sample.json --store demo-out/server; \
	fi

# Every benchmark in turn, then one table of all their rows (each appends its rows to the file it is given).
bench: build
	@rows=$(abspath $(BUILD))/bench-rows.txt; rm -f $$rows; \
	for b in $(BUILD)/bench/velk-bench-*; do echo "== $$(basename $$b)"; VELK_BENCH_ROWS=$$rows $$b || exit 1; done; \
	echo; echo "== all benchmarks"; \
	{ echo "what|ours|peer|ratio|goal|verdict"; cat $$rows; } | column -t -s '|' -o '  '; \
	! grep -q '|MISSED$$' $$rows || echo "(a goal missed: see the rows marked MISSED)"

clean:
	@rm -rf $(BUILD) build-asan build-tsan
