#!/usr/bin/env bash
# Starts the real window program at a scale of 1 on a virtual 1366 x 768 screen, as on a common
# laptop, checks that the whole window lies on the screen, presses Draw where it is shown,
# checks that the drawing area shows a drawing, and ends the program with Fractal > Exit.
#
# Usage: real_window_screen.sh PROGRAM RUN_FOLDER
# Exit codes: 0 passed, 1 failed, 77 skipped (no Xvfb).
set -u

program=$1
run_folder=$2
sample=samples/koch-snowflake.rvl
screen_width=1366
screen_height=768

# shellcheck source-path=SCRIPTDIR source=xvfb_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
# The controls at a scale of 1: four fifths of their laid-out pixels.
client_height=570
main_window_width=1280
draw_button_centre_x=$((1203 + 37))
draw_button_centre_y=$((540 + 12))
area_left=8
area_top=45
start_xvfb_session "${screen_width}x${screen_height}"

cd "$run_folder" || fail "no run folder $run_folder"
QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1 "$program" "$sample" >"$work/program.log" 2>&1 &
program_pid=$!
find_main_window
shot window
[ "$X" -ge 0 ] && [ "$window_y" -ge 0 ] && [ $((X + WIDTH)) -le "$screen_width" ] &&
    [ $((window_y + HEIGHT)) -le "$screen_height" ] ||
    fail "the window ($WIDTH x $HEIGHT at $X,$window_y) does not fit the ${screen_width} x ${screen_height} screen"
[ "$WIDTH" -eq 1280 ] && [ "$HEIGHT" -eq 590 ] || fail "the window is $WIDTH x $HEIGHT, not 1280 x 590"
echo "The window fits the screen: $WIDTH x $HEIGHT at $X,$window_y"

# The drawing area, 800 x 520 here, is blank until Draw is pressed where the button is shown.
# Scaled to four fifths, its frame mixes with the background: only what lies inside counts.
area_brightness() {
    xwd -root -silent | convert xwd:- -crop "796x516+$((client_x + area_left + 2))+$((client_y + area_top + 2))" \
        +repage -format '%[fx:maxima]' info: 2>/dev/null
}
sample_shown() {
    [ "$(xwd -root -silent | convert xwd:- -crop "430x180+$((client_x + 834))+$((client_y + 187))" \
        +repage -format '%[fx:minima < 0.5]' info: 2>/dev/null)" = 1 ]
}
wait_for 10 area_is_blank || fail "the drawing area is not blank black before Draw"
wait_for 10 sample_shown || fail "the definition box does not show the sample's text"
press_draw
wait_for 20 area_has_drawing || {
    shot after
    fail "the drawing area is still blank after Draw was pressed on the screen"
}
shot after
echo "Draw lies on the screen and draws"

exit_with_fractal_exit
passed=true
echo "PASS: the window fits a ${screen_width} x ${screen_height} screen at scale 1"
