#!/usr/bin/env bash
# Times zoom and pan steps in the real window on a virtual X display at a scale of 1.25: the
# explore timing probe shows the whole drawing of each workload, then this script sends wheel
# notches and left-button drags over the drawing area with xdotool, one at a time, and the
# probe prints the time from each event to the new view painted. Prints the figures, and the
# median and the slowest step of each workload. Fails only when a step never shows a picture;
# the times are figures to read, not checks.
#
# Usage: real_window_explore.sh PROBE RUN_FOLDER
# Exit codes: 0 passed, 1 failed, 77 skipped (no Xvfb).
set -u

probe=$1
run_folder=$2
steps=12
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
QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1.25 "$probe" "${workloads[@]}" >"$work/program.log" 2>&1 &
program_pid=$!
find_main_window

lines_of() { grep -c "^$1" "$work/program.log"; }
ready_for() { grep -q "^READY $1\$" "$work/program.log"; }
timings_reach() { [ "$(grep -c "^TIMING $1 " "$work/program.log")" -ge "$2" ]; }

left=$((client_x + area_left))
top=$((client_y + area_top))
for workload in "${workloads[@]}"; do
    name=${workload%%=*}
    wait_for 60 ready_for "$name" || fail "the whole drawing of $name was never shown"
    for step in $(seq 1 "$steps"); do
        # Pointers spread over the area, so that two presses never make a double click.
        x=$((left + 150 + (step * 97) % 700))
        y=$((top + 120 + (step * 53) % 400))
        if [ $((step % 2)) -eq 1 ]; then
            xdotool mousemove "$x" "$y" click 4
        else
            xdotool mousemove "$x" "$y" mousedown 1 mousemove $((x + 37)) $((y + 23)) mouseup 1
        fi
        wait_for 30 timings_reach "$name" "$step" || {
            shot "$name-$step"
            fail "step $step of $name showed no new view"
        }
    done
    shot "$name"
done
wait_for 30 program_ended || fail "the probe did not end"
program_pid=""

echo "Event to new view painted, ms, QT_SCALE_FACTOR=1.25 (1000 x 650 device pixels):"
grep '^TIMING' "$work/program.log" | awk '
    { times[$2] = times[$2] " " $4; kinds[$2] = kinds[$2] " " $3 }
    END {
        for (name in times) {
            n = split(times[name], t, " ")
            for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (t[j] + 0 < t[i] + 0) { s = t[i]; t[i] = t[j]; t[j] = s }
            printf "  %-14s median %6.1f  slowest %6.1f  (%d steps:%s)\n", name, t[int((n + 1) / 2)], t[n], n, times[name]
        }
    }' | sort
passed=true
echo "PASS: every step showed a new view"
