# Ramivex: `make run` builds and starts the program, `make test` runs the whole suite.
# Both first install the Debian packages the build needs when run as root.

PACKAGES := build-essential cmake ninja-build pkg-config libgtest-dev libbenchmark-dev \
            libpng-dev libcairo2-dev qt6-base-dev qt6-qpa-plugins fonts-dejavu-core fonts-liberation \
            xdg-utils xvfb xdotool x11-apps imagemagick desktop-file-utils clang libclang-rt-14-dev \
            lintian appstream clang-format \
            libavcodec-dev libavformat-dev libavutil-dev libswscale-dev

BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
# Seconds each fuzz target runs in `make fuzz`.
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc)
# Warnings are errors in CI.
WERROR     ?= $(if $(CI),ON,OFF)
CMAKE_ARGS ?=
SAMPLE     ?= samples/koch-snowflake.rvl

.PHONY: all deps build run test format format-check test-asan test-tsan test-fuzz fuzz \
        fuzz-build bench package screenshot clean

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
	@[ -f $(BUILD)/build.ninja ] || cmake --preset default -B $(BUILD) -DRAMIVEX_WERROR=$(WERROR) $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)

# The window needs a display; without one Qt would abort, so say so before building.
run:
	@case "$${QT_QPA_PLATFORM:-}" in offscreen*) ;; *) \
	  if [ -z "$${DISPLAY:-}" ] && [ -z "$${WAYLAND_DISPLAY:-}" ]; then \
	    echo "make run: the window needs a display, and neither DISPLAY nor WAYLAND_DISPLAY is set; to test without one, run: make test" >&2; \
	    exit 1; \
	  fi;; \
	esac
	@$(MAKE) --no-print-directory build
	cd $(BUILD)/run && ./ramivex $(SAMPLE)

test: build
	$(MAKE) --no-print-directory format-check
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory test-asan
	$(MAKE) --no-print-directory test-tsan
	$(MAKE) --no-print-directory test-fuzz

# The C++ files git tracks, in the layout of .clang-format: `make format` rewrites them,
# `make format-check` names those that differ.
format: deps
	git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format -i

format-check: deps
	@if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then \
	  echo "Not a git checkout: the layout check is left out"; \
	else \
	  git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror \
	    || { echo "Files differ from .clang-format's layout: run make format"; exit 1; }; \
	fi

test-asan: deps
	@[ -f $(ASAN_BUILD)/build.ninja ] || cmake --preset asan -B $(ASAN_BUILD) -DRAMIVEX_WERROR=$(WERROR) $(CMAKE_ARGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# The window's tests under ThreadSanitizer: the long tasks draw on a worker thread.
test-tsan: deps
	@[ -f $(TSAN_BUILD)/build.ninja ] || cmake --preset tsan -B $(TSAN_BUILD) -DRAMIVEX_WERROR=$(WERROR) $(CMAKE_ARGS)
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target ui_tests ramivex ramivex_samples ramivex_help
	ctest --test-dir $(TSAN_BUILD) -L window -LE real-window --output-on-failure -j $(JOBS)

# The libFuzzer targets (clang, in a build folder of their own).
fuzz-build: deps
	@[ -f $(FUZZ_BUILD)/build.ninja ] || cmake --preset fuzz -B $(FUZZ_BUILD) -DRAMIVEX_WERROR=$(WERROR) $(CMAKE_ARGS)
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
	@[ -f build-bench/build.ninja ] || cmake --preset bench
	cmake --build build-bench -j $(JOBS)
	./build-bench/bench/ramivex_bench
	./build-bench/bench/ramivex_explore_bench
	./build-bench/bench/ramivex_explore_bench --posters
	./build-bench/bench/ramivex_random_bench
	./build-bench/bench/ramivex_width_bench
	@# The same Koch walk by the npm library lindenmayer, for comparison, where Node.js is present.
	@if command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1; then \
	  [ -d build-bench/peer/node_modules/lindenmayer ] || \
	    npm install --prefix build-bench/peer --no-audit --no-fund --silent lindenmayer@1.5.4; \
	  NODE_PATH=build-bench/peer/node_modules node bench/lindenmayer_peer.js 11; \
	else echo "Node.js is not installed: the comparison with lindenmayer is left out"; fi

# The Debian package, in $(BUILD)/package/, checked with lintian. CPack installs into a
# folder of its own, which rewrites the list of installed files that uninstalling reads: the
# list of the last `cmake --install` is kept.
package: build
	rm -f $(BUILD)/package/*.deb
	@[ ! -f $(BUILD)/install_manifest.txt ] || cp -p $(BUILD)/install_manifest.txt $(BUILD)/install_manifest.kept
	cd $(BUILD) && cpack -G DEB -B package
	@if [ -f $(BUILD)/install_manifest.kept ]; then mv $(BUILD)/install_manifest.kept $(BUILD)/install_manifest.txt; \
	 else rm -f $(BUILD)/install_manifest.txt; fi
	lintian --pedantic $(BUILD)/package/*.deb
	@ls $(BUILD)/package/*.deb

# The window's screenshot in docs/screenshot.png, taken on a virtual display.
screenshot: build
	cmake --build $(BUILD) --target ramivex_screenshot
	cp $(BUILD)/packaging/screenshot.png docs/screenshot.png

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) build-bench
