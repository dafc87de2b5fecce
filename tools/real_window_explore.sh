#!/usr/bin/env bash
# Times explore steps in the real window on a virtual X display at a scale of 1.25: the
# explore timing probe shows the whole drawing of each workload, then this script sends, with
# xdotool and one at a time, wheel notches and left-button drags over the drawing area, then
# clicks in the overview inset (which centre the view on the point clicked: every other one
# near a corner of the inset, mostly beside the line), each followed by View > Nearest Line
# (Ctrl+L), then drags in the overview; the probe
# prints the time from each event to the new view painted. Prints the figures, and the median
# and the slowest step of each workload and kind. Fails only when a step never shows a
# picture; the times are figures to read, not checks.
#
# Usage: real_window_explore.sh PROBE RUN_FOLDER
# Exit codes: 0 passed, 1 failed, 77 skipped (no Xvfb).
set -u

probe=$1
run_folder=$2
pan_steps=12
overview_steps=8
# Each overview click is followed by a nearest-line step.
steps=$((pan_steps + 3 * overview_steps))
workloads=(
    "koch-20=samples/koch-curve.rvl:20"
    "dragon-40=samples/dragon-curve.rvl:40"
    "hilbert-20=samples/hilbert-curve.rvl:20"
    "sierpinski-30=samples/sierpinski-arrowhead.rvl:30"
    "plant-12=samples/fractal-plant.rvl:12"
    "bush-8=samples/bush.rvl:8"
    "bush-9=samples/bush.rvl:9"
)

# shellcheck source-path=SCRIPTDIR source=xvfb_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
start_xvfb_session

cd "$run_folder" || fail "no run folder $run_folder"
QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1.25 "$probe" --steps "$steps" "${workloads[@]}" >"$work/program.log" 2>&1 &
program_pid=$!
find_main_window

lines_of() { grep -c "^$1" "$work/program.log"; }
ready_for() { grep -q "^READY $1\$" "$work/program.log"; }
timings_reach() { [ "$(grep -c "^TIMING $1 " "$work/program.log")" -ge "$2" ]; }

left=$((client_x + area_left))
top=$((client_y + area_top))
done_steps=0
# Waits for the probe to time the step just sent; fails with a screenshot if it never does.
step_timed() {
    done_steps=$((done_steps + 1))
    wait_for 30 timings_reach "$name" "$done_steps" || {
        shot "$name-$done_steps"
        fail "step $done_steps ($1) of $name showed no new view"
    }
}
for workload in "${workloads[@]}"; do
    name=${workload%%=*}
    done_steps=0
    wait_for 60 ready_for "$name" || fail "the whole drawing of $name was never shown"
    for step in $(seq 1 "$pan_steps"); do
        # Pointers spread over the area, so that two presses never make a double click.
        x=$((left + 150 + (step * 97) % 700))
        y=$((top + 120 + (step * 53) % 400))
        if [ $((step % 2)) -eq 1 ]; then
            xdotool mousemove "$x" "$y" click 4
        else
            xdotool mousemove "$x" "$y" mousedown 1 mousemove $((x + 37)) $((y + 23)) mouseup 1
        fi
        step_timed "zoom or pan"
    done
    # The overview inset, in device pixels from the area's corner, as the probe found it.
    read -r inset_x inset_y inset_width inset_height < <(grep "^INSET $name " "$work/program.log" | cut -d' ' -f3-)
    [ "${inset_width:-0}" -gt 40 ] && [ "${inset_height:-0}" -gt 30 ] || fail "$name shows no overview"
    for step in $(seq 1 "$overview_steps"); do
        if [ $((step % 2)) -eq 1 ]; then
            # Near a corner of the inset, in turn: beside the drawing for most of them.
            corner=$(((step / 2) % 4))
            x=$((left + inset_x + 3 + (corner % 2) * (inset_width - 7)))
            y=$((top + inset_y + 3 + (corner / 2) * (inset_height - 7)))
        else
            x=$((left + inset_x + 5 + (step * 67) % (inset_width - 30)))
            y=$((top + inset_y + 5 + (step * 41) % (inset_height - 20)))
        fi
        xdotool mousemove "$x" "$y" click 1
        step_timed "overview click"
        xdotool key ctrl+l
        step_timed "nearest line"
    done
    for step in $(seq 1 "$overview_steps"); do
        x=$((left + inset_x + 5 + (step * 59 + 31) % (inset_width - 30)))
        y=$((top + inset_y + 5 + (step * 37 + 17) % (inset_height - 20)))
        xdotool mousemove "$x" "$y" mousedown 1 mousemove $((x + 9)) $((y + 5)) \
            mousemove $((x + 18)) $((y + 10)) mouseup 1
        step_timed "overview drag"
    done
    shot "$name"
done
wait_for 30 program_ended || fail "the probe did not end"
program_pid=""

echo "Event to new view painted, ms, QT_SCALE_FACTOR=1.25 (1000 x 650 device pixels):"
grep '^TIMING' "$work/program.log" | awk '
    { key = $2 " " $3; times[key] = times[key] " " $4 }
    END {
        for (key in times) {
            n = split(times[key], t, " ")
            for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (t[j] + 0 < t[i] + 0) { s = t[i]; t[i] = t[j]; t[j] = s }
            split(key, k, " ")
            printf "  %-14s %-14s median %6.1f  slowest %6.1f  (%d steps:%s)\n", k[1], k[2], t[int((n + 1) / 2)], t[n], n, times[key]
        }
    }' | sort
echo "Whole drawing, from View > Whole Drawing to the view painted and to its overview painted, ms:"
grep '^WHOLE' "$work/program.log" | awk '{ printf "  %-14s view %6.1f  overview %6.1f\n", $2, $3, $4 }'
echo "Nearest line steps (moved: device pixels the view moved; blank: the view left showed no line;"
echo "search: the search alone, ms):"
grep '^TIMING [^ ]* nearest' "$work/program.log" | awk '{ printf "  %-14s %6.1f ms  %s %s %s\n", $2, $4, $5, $6, $7 }'
passed=true
echo "PASS: every step showed a new view"
