#!/bin/sh
# `make run` without a display: one line that says so, a failing status, and nothing built.
# Usage: make_run_check.sh SOURCE_DIR SCRATCH_BUILD_DIR
set -u
source_dir=$1
scratch=$2
rm -rf "$scratch"
output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    make --no-print-directory -C "$source_dir" run BUILD="$scratch" 2>&1)
status=$?
printf '%s\n' "$output"
fail() {
    echo "make_run_check: $1" >&2
    exit 1
}
[ "$status" -ne 0 ] || fail "make run exited 0 without a display"
printf '%s\n' "$output" | grep -qx "make run: the window needs a display, and neither DISPLAY nor WAYLAND_DISPLAY is set; to test without one, run: make test" ||
    fail "the line about the display is missing"
[ ! -e "$scratch" ] || fail "make run built before saying that a display is needed"
echo "make run without a display: ok"
