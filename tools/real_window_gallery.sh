#!/usr/bin/env bash
# Times View > Samples ... in the real window on a virtual X display at a scale of 1.25: the
# gallery timing probe opens the gallery ten times and prints, for each, the time from the
# click to every thumbnail painted. Prints the figures, their median and the slowest. Fails
# only when the gallery never shows all the run folder's samples; the times are figures to
# read, not checks.
#
# Usage: real_window_gallery.sh PROBE RUN_FOLDER
# Exit codes: 0 passed, 1 failed, 77 skipped (no Xvfb).
set -u

probe=$1
run_folder=$2
rounds=10

# shellcheck source-path=SCRIPTDIR source=xvfb_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
start_xvfb_session

cd "$run_folder" || fail "no run folder $run_folder"
samples=$(find samples -maxdepth 1 -name '*.rvl' -type f | wc -l)
[ "$samples" -gt 0 ] || fail "no samples in $run_folder/samples"
QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1.25 timeout 60 "$probe" "$rounds" "$work/gallery.png" \
    >"$work/program.log" 2>&1 || fail "the probe did not end"
[ "$(grep -c "^TIMING [0-9]* $samples " "$work/program.log")" -eq "$rounds" ] ||
    fail "the gallery did not show all $samples samples $rounds times"
[ -s "$work/gallery.png" ] || fail "no picture of the gallery was saved"
echo "round samples all-shown-ms painted-ms"
grep -E "^(TIMING|MEDIAN|SLOWEST)" "$work/program.log"
passed=true
