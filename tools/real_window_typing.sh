#!/usr/bin/env bash
# Starts the real window program on a virtual X display with an empty definition, checks
# Options > Draw While Typing from the menu, types a Koch definition into the definition box
# with xdotool and checks on screenshots that the drawing area shows a drawing without Draw
# being pressed, that an edit changes it, and that a typo opens no dialog and keeps the
# picture. Closes the window with Fractal > Exit and checks that the program ended cleanly.
#
# With a third argument, the timing probe (ramivex-live-timing), it then also measures the
# time from the last key to the new picture for every sample and for Koch at 20 iterations,
# and prints the figures.
#
# Usage: real_window_typing.sh PROGRAM RUN_FOLDER [TIMING_PROBE]
# Exit codes: 0 passed, 1 failed, 77 skipped (no Xvfb).
set -u

program=$1
run_folder=$2
probe=${3:-}

# shellcheck source-path=SCRIPTDIR source=xvfb_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
start_xvfb_session

cd "$run_folder" || fail "no run folder $run_folder"
# At the scale the shared session's bounds are for.
QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1.25 "$program" >"$work/program.log" 2>&1 &
program_pid=$!
find_main_window
wait_for 10 area_is_blank || fail "the drawing area is not blank black at the start"

# A signature of the drawing area's pixels: it changes with every change of the picture.
area_signature() {
    xwd -root -silent | convert xwd:- -crop "1000x650+$((client_x + area_left))+$((client_y + area_top))" \
        +repage -format '%#' info: 2>/dev/null
}
area_changed_from() { [ "$(area_signature)" != "$1" ]; }
# True once the picture has stopped changing: a redraw may paint in more than one pass on a
# loaded machine, so a picture is compared only after it has settled.
area_settled() {
    local first
    first=$(area_signature)
    sleep 0.5
    [ "$(area_signature)" = "$first" ]
}

# True while a window titled as an error dialog exists.
error_dialog_shown() {
    xdotool search --name '^(Invalid fractal data|Fractal error|Invalid drawing data)$' >/dev/null 2>&1
}

# Options > Draw While Typing: the Fractal menu opened with a click, Right to the Options
# menu, Up to its last item.
xdotool mousemove $((client_x + 25)) $((window_y + menu_height / 2)) click 1
sleep 0.5
xdotool key Right
sleep 0.3
xdotool key Up Return
sleep 0.3

# The focus starts in the start point's box; the definition box is three Tabs on.
xdotool key Tab Tab Tab
for line in 'origin = (200,450)' 'displacement = 6' 'axiom = "F++F++F"' \
    'rules = {"F":"F-F++F-F"}' 'iterations = 3' 'angle = 60'; do
    xdotool type --delay 20 "$line"
    xdotool key Return
done
wait_for 10 area_has_drawing || {
    shot typed
    fail "the drawing area stayed blank after a definition was typed, without Draw"
}
shot typed
error_dialog_shown && fail "a dialog opened while typing"
echo "A typed definition is drawn without Draw"

# One more iteration, typed: the picture changes.
wait_for 10 area_settled || fail "the picture kept changing after the definition was typed"
drawn=$(area_signature)
xdotool key Up Up End BackSpace
xdotool type --delay 20 "4"
wait_for 10 area_changed_from "$drawn" || {
    shot changed
    fail "the picture did not change after the iterations were typed anew"
}
shot changed
echo "A typed change is drawn without Draw"

# A typo in the angle: no dialog, and the picture stays.
wait_for 10 area_settled || fail "the picture kept changing after the iterations were typed"
drawn=$(area_signature)
xdotool key Down End
xdotool type --delay 20 "x"
sleep 1
shot typo
error_dialog_shown && fail "a dialog opened for a typo while typing"
[ "$(area_signature)" = "$drawn" ] || fail "the picture changed after a typo"
echo "A typo opens no dialog and keeps the picture"

exit_with_fractal_exit

if [ -n "$probe" ]; then
    # Koch at 20 iterations beside the samples.
    sed 's/^iterations = .*/iterations = 20/' samples/koch-curve.rvl >"$work/koch-curve-20.rvl"
    QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1.25 "$probe" samples/*.rvl "$work/koch-curve-20.rvl" >"$work/timing.log" 2>"$work/program.log" &
    program_pid=$!
    find_main_window
    ready_count() { grep -c '^READY' "$work/timing.log"; }
    timing_count() { grep -c '^TIMING' "$work/timing.log"; }
    probe_done() { grep -q '^DONE' "$work/timing.log"; }
    probe_ready() { [ "$(ready_count)" -gt "$(timing_count)" ]; }
    while ! probe_done; do
        wait_for 30 probe_ready || probe_done || fail "the probe did not get ready: $(cat "$work/timing.log")"
        probe_done && break
        before=$(timing_count)
        xdotool type --delay 0 " "
        probe_timed() { [ "$(timing_count)" -gt "$before" ] || probe_done; }
        wait_for 30 probe_timed || fail "no timing came: $(cat "$work/timing.log")"
    done
    wait "$program_pid" || fail "the probe exited with status $?"
    program_pid=""
    echo "From the last key to the new picture (ms): all, after the pause, drawing alone"
    grep '^TIMING' "$work/timing.log" | sed 's/^TIMING //'
fi

passed=true
echo "PASS: typed, drawn without Draw, no dialog for a typo, closed cleanly"
