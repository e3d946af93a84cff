# Set-up and the everyday commands. Each one installs what is missing first
# (tools/deps.sh), configures its build directory when it has none, and
# starts over when a configure failed.
BUILD ?= build
LEAN_BUILD ?= build-lean
BENCH_BUILD ?= build-bench
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
DESTDIR ?=
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

MAKEFLAGS += --no-print-directory

.PHONY: all build deps deps-demo configure configure-lean test demo bench install clean asan fuzz screenshot

all: build

deps:
	@tools/deps.sh test

deps-demo:
	@tools/deps.sh demo

# $(call configure,DIR,ON|OFF): configured when DIR has no build system yet
# or was made with the tests the other way; a failed configure leaves no
# cache behind, so the next run starts clean.
define configure
	@if { [ ! -f $(1)/Makefile ] && [ ! -f $(1)/build.ninja ]; } || \
	    ! grep -qx 'ORVANE_BUILD_TESTS:BOOL=$(2)' $(1)/CMakeCache.txt 2>/dev/null; then \
	  mkdir -p $(1); \
	  cmake -S . -B $(1) $(CMAKE_FLAGS) -DORVANE_BUILD_TESTS=$(2) >$(1)/configure.log 2>&1 || \
	  { cat $(1)/configure.log; rm -rf $(1)/CMakeCache.txt $(1)/CMakeFiles $(1)/Makefile; \
	    echo "make: configuring $(1) failed (see above)" >&2; exit 1; }; \
	fi
endef

# Only the configure step of each build directory.
configure:
	$(call configure,$(BUILD),ON)

configure-lean:
	$(call configure,$(LEAN_BUILD),OFF)

build: deps
	$(call configure,$(BUILD),ON)
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
ASAN_BUILD ?= build-asan
asan: CMAKE_FLAGS += -DORV_SANITIZE=ON
asan: deps
	$(call configure,$(ASAN_BUILD),ON)
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# Each fuzz target for FUZZ_SECONDS (make fuzz FUZZ_SECONDS=N); clang++ only.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
fuzz: CMAKE_FLAGS += -DORV_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
fuzz:
	@tools/deps.sh fuzz
	$(call configure,$(FUZZ_BUILD),OFF)
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	@tests/fuzz/run_fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The table of bench/README.md, measured on a release build of its own.
bench:
	@bench/run --build $(BENCH_BUILD)

# The demo needs only the door and its tool: no test packages are looked for.
demo: deps-demo
	$(call configure,$(LEAN_BUILD),OFF)
	@cmake --build $(LEAN_BUILD) -j $(JOBS) --target lastcall orvboard sample_board
	@tools/demo.sh $(LEAN_BUILD)

# The README's picture of the sample listing (docs/sample-listing.svg).
screenshot: deps-demo
	$(call configure,$(LEAN_BUILD),OFF)
	@cmake --build $(LEAN_BUILD) -j $(JOBS) --target lastcall orvboard
	@tools/screenshot.sh $(LEAN_BUILD) docs/sample-listing.svg

# make install [PREFIX=/usr/local] [DESTDIR=/staging]
install: deps-demo
	$(call configure,$(LEAN_BUILD),OFF)
	@cmake --build $(LEAN_BUILD) -j $(JOBS) --target lastcall orvboard
	@# A second step: the first brings a build directory made before the test
	@# kit's library up to date, so its target is known.
	@cmake --build $(LEAN_BUILD) -j $(JOBS) --target testing
	@DESTDIR="$(DESTDIR)" cmake --install $(LEAN_BUILD) --prefix "$(PREFIX)"

clean:
	rm -rf $(BUILD) $(LEAN_BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
