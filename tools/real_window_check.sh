#!/usr/bin/env bash
# Starts the real window program on a virtual X display with a sample definition, presses
# Draw, checks on a screenshot that the drawing area shows a drawing, closes the window with
# Fractal > Exit and checks that the program ended cleanly.
#
# Usage: real_window_check.sh PROGRAM RUN_FOLDER
# Exit codes: 0 passed, 1 failed, 77 skipped (no Xvfb).
set -u

program=$1
run_folder=$2
sample=samples/koch-snowflake.rvl

# shellcheck source-path=SCRIPTDIR source=xvfb_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
start_xvfb_session

cd "$run_folder" || fail "no run folder $run_folder"
[ -f "$sample" ] || fail "no sample $run_folder/$sample"
QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1.25 "$program" "$sample" >"$work/program.log" 2>&1 &
program_pid=$!
find_main_window

# At a scale of 1.25 the window covers its laid-out device pixels: 1600 x 738 inside its
# frame, a menu bar of 25, and the drawing area's silver frame exactly on the area's edges.
[ "$WIDTH" -eq 1600 ] && [ "$menu_height" -eq 25 ] ||
    fail "the window is $WIDTH x $HEIGHT with a menu bar of $menu_height; laid out: 1600 x 738, 25"
wait_for 10 area_is_blank || fail "the drawing area is not blank black before Draw"
shot frame
frame_pixels() {
    local x=$((client_x + area_left)) y=$((client_y + area_top)) spot
    for spot in "$x,$y" "$((x + 999)),$((y + 649))" "$((x - 1)),$y" "$((x + 1000)),$((y + 649))" \
        "$((x + 1)),$((y + 1))"; do
        convert "$work/frame.png" -format "%[hex:p{$spot}] " info:
    done
}
read -r top_left bottom_right left_of right_of inside <<<"$(frame_pixels)"
[ "$top_left" = C0C0C0 ] && [ "$bottom_right" = C0C0C0 ] && [ "$left_of" != C0C0C0 ] &&
    [ "$right_of" != C0C0C0 ] && [ "$inside" = 000000 ] ||
    fail "the drawing area's frame is not on its laid-out pixels: $(frame_pixels)"
wait_for 10 definition_shown || fail "the definition box does not show the sample's text"
shot before

press_draw
wait_for 20 area_has_drawing || {
    shot after
    fail "the drawing area is still a blank black rectangle after Draw"
}
shot after
green=$(convert "$work/after.png" -crop "1000x650+$((client_x + area_left))+$((client_y + area_top))" \
    +repage -format '%[fx:maxima.g]' info:)
echo "Drawing area shows a drawing (brightest green $green)"
# Pixel for pixel: the area shows the 1000 x 650 bitmap, the renderer's picture of the sample.
renderer="$(dirname "$program")/ramivex-render"
if [ -x "$renderer" ]; then
    "$renderer" "$sample" -o "$work/rendered.png" || fail "the renderer did not draw $sample"
    differing=$(convert "$work/after.png" -crop "1000x650+$((client_x + area_left))+$((client_y + area_top))" \
        +repage "$work/area.png" && compare -metric AE "$work/area.png" "$work/rendered.png" null: 2>&1)
    [ "$differing" = 0 ] || fail "$differing pixels of the drawing area differ from the renderer's picture"
    echo "Drawing area equals the renderer's 1000 x 650 picture"
fi

exit_with_fractal_exit
passed=true
echo "PASS: drawn and closed cleanly"
