#!/usr/bin/env bash
# Takes the screenshot that the README and the AppStream metainfo show: the real window
# program on a virtual X display with a sample definition drawn, the main window alone cut
# out of the screen. The picture is written whole or not at all.
#
# Usage: take_screenshot.sh PROGRAM RUN_FOLDER OUTPUT.png [SAMPLE]
#   SAMPLE is relative to RUN_FOLDER; samples/color-codes.rvl unless given.
# Exit codes: 0 taken, 1 failed, 77 skipped (no Xvfb).
set -u

program=$1
run_folder=$2
output=$3
sample=${4:-samples/color-codes.rvl}
# Both are used after the change into RUN_FOLDER.
case "$program" in */*) program=$(realpath "$program") ;; esac
case "$output" in /*) ;; *) output="$PWD/$output" ;; esac

# shellcheck source-path=SCRIPTDIR source=xvfb_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
start_xvfb_session

cd "$run_folder" || fail "no run folder $run_folder"
[ -f "$sample" ] || fail "no sample $run_folder/$sample"
# At the scale of a 120 ppi screen, where the window shows its designed pixels and the
# drawing area the picture pixel for pixel; the session's control bounds are for that scale.
QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1.25 "$program" "$sample" >"$work/program.log" 2>&1 &
program_pid=$!
find_main_window

wait_for 10 definition_shown || fail "the definition box does not show the sample's text"
press_draw
wait_for 20 area_has_drawing || fail "the drawing area is still blank after Draw"
# The drawing is shown at once; the pause lets the last repaint reach the screen.
sleep 0.5
shot screen

# The main window: its client area and the menu bar above it (there is no window manager,
# so no frame).
convert "$work/screen.png" -crop "${WIDTH}x${HEIGHT}+${client_x}+${window_y}" +repage \
    -strip "png:$work/window.png" || fail "could not cut the window out of the screenshot"
if ! mv "$work/window.png" "$output.tmp" || ! mv "$output.tmp" "$output"; then
    rm -f "$output.tmp"
    fail "could not write $output"
fi
echo "Screenshot of $WIDTH x $HEIGHT pixels in $output"

exit_with_fractal_exit
passed=true
