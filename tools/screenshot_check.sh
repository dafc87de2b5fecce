#!/usr/bin/env bash
# Takes the screenshot as `make screenshot` does and checks that it has the size the AppStream
# metainfo states for docs/screenshot.png.
#
# Usage: screenshot_check.sh TAKE_SCREENSHOT PROGRAM RUN_FOLDER OUTPUT.png METAINFO
# Exit codes: 0 passed, 1 failed, 77 skipped (no Xvfb).
set -u

take=$1
program=$2
run_folder=$3
output=$4
metainfo=$5

rm -f "$output"
"$take" "$program" "$run_folder" "$output"
status=$?
[ "$status" -eq 0 ] || exit "$status"

size=$(identify -format '%wx%h' "$output") || { echo "FAIL: cannot read $output"; exit 1; }
stated=$(sed -n 's/.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)".*/\1x\2/p' \
    "$metainfo")
if [ "$size" != "$stated" ]; then
    echo "FAIL: the screenshot is $size, the metainfo states $stated"
    exit 1
fi
echo "PASS: screenshot of $size, as the metainfo states"
