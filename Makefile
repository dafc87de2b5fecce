# Ramivex: `make run` builds and starts the program, `make test` runs the whole suite.
# Both first install the Debian packages the build needs when run as root.

PACKAGES := build-essential cmake ninja-build pkg-config libgtest-dev libbenchmark-dev \
            libpng-dev libcairo2-dev qt6-base-dev qt6-qpa-plugins fonts-dejavu-core fonts-liberation xdg-utils \
            xvfb xdotool x11-apps imagemagick desktop-file-utils clang libclang-rt-14-dev

BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
# Seconds each fuzz target runs in `make fuzz`.
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc)
# Warnings are errors in CI.
WERROR     ?= $(if $(CI),ON,OFF)
CMAKE_ARGS ?=
SAMPLE     ?= samples/koch-snowflake.rvl

.PHONY: all deps build run test test-asan test-fuzz fuzz fuzz-build bench package clean

all: build

deps:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	  else \
	    echo "Missing Debian packages. Install them with:"; \
	    echo "  sudo apt-get install$$missing"; \
	    exit 1; \
	  fi; \
	fi

build: deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAMIVEX_WERROR=$(WERROR) $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD)/run && ./ramivex $(SAMPLE)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory test-asan
	$(MAKE) --no-print-directory test-fuzz

test-asan: deps
	@[ -f $(ASAN_BUILD)/build.ninja ] || cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRAMIVEX_SANITIZE=ON -DRAMIVEX_WERROR=$(WERROR) $(CMAKE_ARGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# The libFuzzer targets (clang, in a build folder of their own).
fuzz-build: deps
	@[ -f $(FUZZ_BUILD)/build.ninja ] || CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAMIVEX_FUZZ=ON -DRAMIVEX_GUI=OFF $(CMAKE_ARGS)
	cmake --build $(FUZZ_BUILD) --target ramivex_fuzz -j $(JOBS)

# Every target for a bounded number of runs with a fixed seed: a finding reproduces.
test-fuzz: fuzz-build
	ctest --test-dir $(FUZZ_BUILD) -L fuzz --output-on-failure -j $(JOBS)

# Every target for FUZZ_SECONDS seconds, one after the other; the corpus grows in
# $(FUZZ_BUILD)/fuzz/work/<target>/, where findings are kept too.
fuzz: fuzz-build
	@for target in $(FUZZ_BUILD)/fuzz/fuzz_*; do \
	  [ -x "$$target" ] || continue; \
	  echo "== $$target for $(FUZZ_SECONDS) s"; \
	  fuzz/run_fuzzer.sh "$$target" fuzz $(FUZZ_BUILD)/fuzz/work seconds $(FUZZ_SECONDS) || exit 1; \
	done

bench: deps
	@[ -f build-bench/build.ninja ] || cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DRAMIVEX_BENCH=ON -DRAMIVEX_GUI=OFF
	cmake --build build-bench -j $(JOBS)
	./build-bench/bench/ramivex_bench
	./build-bench/bench/ramivex_explore_bench
	@# The same Koch walk by the npm library lindenmayer, for comparison, where Node.js is present.
	@if command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1; then \
	  [ -d build-bench/peer/node_modules/lindenmayer ] || \
	    npm install --prefix build-bench/peer --no-audit --no-fund --silent lindenmayer@1.5.4; \
	  NODE_PATH=build-bench/peer/node_modules node bench/lindenmayer_peer.js 11; \
	else echo "Node.js is not installed: the comparison with lindenmayer is left out"; fi

# The Debian package, in $(BUILD)/package/.
package: build
	cd $(BUILD) && cpack -G DEB -B package
	@ls $(BUILD)/package/*.deb

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) build-bench
