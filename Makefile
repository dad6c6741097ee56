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

# Builds the named targets (all for none) quietly: the compiler's lines go to a log; its tail is shown when the
# build fails, and any warning when it succeeds.
# $(call quiet-build,<what>,<log name>,<targets>)
define quiet-build
	@echo "Building $(1) (log: $(BUILD)/$(2).log)"
	@cmake --build $(BUILD) -j $(JOBS) $(if $(3),--target $(3)) > $(BUILD)/$(2).log 2>&1 \
	  || { tail -n 40 $(BUILD)/$(2).log; echo "The build failed; the whole log is $(BUILD)/$(2).log"; exit 1; }
	@grep -A4 'warning:' $(BUILD)/$(2).log || true
endef

.PHONY: deps configure build test demo sdl-host bench clean

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	$(call quiet-build,everything,build,)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) $(if $(TESTS),-R '$(TESTS)')

# Only the demo and what it links: no test or benchmark.
demo: configure
	$(call quiet-build,the demo,build-demo,velk-demo)
	@$(BUILD)/examples/demo/velk-demo --out demo-out

# The agent in a real SDL window over the host's own screen, against a local feedback server.
sdl-host: configure
	$(call quiet-build,the SDL host,build-sdl-host,velk-sdl-host)
	@$(BUILD)/examples/sdl-host/velk-sdl-host --pick-folder $(CURDIR)/examples/sdl-host --store $(CURDIR)/sdl-host-store

# Every benchmark in turn, then one table of all their rows (each appends its rows to the file it is given).
# Builds the benchmarks and what they link, no test.
bench: configure
	$(call quiet-build,the benchmarks,build-bench,velk-benchmarks)
	@rows=$(abspath $(BUILD))/bench-rows.txt; rm -f $$rows; \
	for b in $(BUILD)/bench/velk-bench-*; do echo "== $$(basename $$b)"; VELK_BENCH_ROWS=$$rows $$b || exit 1; done; \
	echo; echo "== all benchmarks"; \
	{ echo "what|ours|peer|ratio|goal|verdict"; cat $$rows; } | column -t -s '|' -o '  '; \
	! grep -q '|MISSED$$' $$rows || echo "(a goal missed: see the rows marked MISSED)"

clean:
	@rm -rf $(BUILD) build-asan build-tsan
