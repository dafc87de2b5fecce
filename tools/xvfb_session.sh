# shellcheck shell=bash
# Shared part of the real-window checks: a virtual X display of its own, the window program
# started on it, screenshots of the window's controls, and the program closed with
# Fractal > Exit. Sourced by the check scripts (bash, `set -u`), never run on its own.
#
# The sourcing script uses these variables:
#   work         scratch folder for the program's output and the screenshots; removed at exit
#                if `passed` is true, otherwise kept and named
#   program_pid  process id of the program once the script has started it (in the
#                background, its output in "$work/program.log"); killed at exit if still running
#   passed       set to true by the script just before it ends successfully
# and, after find_main_window, these:
#   window, window_y, HEIGHT   the main window's id, top edge and height on the screen
#   menu_height                height of its menu bar
#   client_x, client_y         top left corner of its client area (below the menu bar)

# The bounds of the controls, in pixels from the client area's top left corner, as the window
# shows them at a scale of 1.25 (QT_SCALE_FACTOR=1.25, the scale of a 120 ppi screen); a check
# at another scale sets these itself after sourcing this file.
client_height=713
draw_button_centre_x=$((1504 + 47))
draw_button_centre_y=$((675 + 15))
area_left=10
area_top=56
main_window_width=1600

work=""
xvfb_pid=""
program_pid=""
passed=false

# Ends the script with status 77 (skipped) where Xvfb is missing, or 1 where one of the other
# tools the checks need is missing.
require_window_tools() {
    if ! command -v Xvfb >/dev/null 2>&1; then
        echo "SKIP: Xvfb is not installed"
        exit 77
    fi
    local tool
    for tool in xdotool xwd convert; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "FAIL: $tool is not installed"
            exit 1
        fi
    done
}

# The EXIT trap: kills the program and the display if they still run, and removes the scratch
# folder after a pass or names it after a failure.
cleanup() {
    if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
        kill "$program_pid" 2>/dev/null
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    if [ -z "$work" ]; then
        return
    fi
    if $passed; then
        rm -rf "$work"
    else
        echo "Screenshots and the program's output are in $work"
    fi
}

# Prints the reason and the program's output so far, and ends the script with status 1.
fail() {
    echo "FAIL: $*"
    if [ -s "$work/program.log" ]; then
        echo "--- program output"
        cat "$work/program.log"
    fi
    exit 1
}

# Polls `condition` (a command) every 0.2 s for up to `seconds`; false if it never held.
wait_for() {
    local seconds=$1
    shift
    local tries=$((seconds * 5))
    while [ "$tries" -gt 0 ]; do
        if "$@"; then
            return 0
        fi
        sleep 0.2
        tries=$((tries - 1))
    done
    return 1
}

# Checks the tools, makes the scratch folder, installs the EXIT trap and starts Xvfb on a free
# display, which it exports as DISPLAY. The screen is WIDTHxHEIGHT when given; by default it
# leaves room below the main window at a scale of 1.25 for its dialogs.
start_xvfb_session() {
    local screen=${1:-1700x900}
    require_window_tools
    work=$(mktemp -d)
    trap cleanup EXIT
    # Xvfb picks a free display number and writes it to the file.
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    wait_for 10 display_known || fail "Xvfb did not start"
    DISPLAY=":$(head -n 1 "$work/display")"
    export DISPLAY
    echo "Virtual display $DISPLAY"
}
display_known() { [ -s "$work/display" ]; }

# Waits up to 20 s for the program's main window and sets `window`, `window_y`, `HEIGHT`,
# `menu_height`, `client_x` and `client_y` from its geometry, then gives it the focus; fails
# if no such window appears or it has no room for the menu bar. The main window is the one
# titled Ramivex of the designed width: Qt also makes a small window of that name.
find_main_window() {
    window=""
    wait_for 20 main_window_found ||
        fail "no window titled Ramivex $main_window_width pixels wide appeared (widths seen:$(ramivex_window_widths))"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    menu_height=$((HEIGHT - client_height))
    window_y=$Y
    client_x=$X
    client_y=$((Y + menu_height))
    echo "Window $window at $X,$Y, $WIDTH x $HEIGHT, menu bar $menu_height pixels high"
    [ "$menu_height" -gt 0 ] || fail "window is $HEIGHT pixels high: no room for the menu bar"
    # Without a window manager the program activates itself; this only makes sure.
    xdotool windowfocus "$window" 2>/dev/null
}
main_window_found() {
    local candidate
    for candidate in $(xdotool search --name '^Ramivex$' 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$candidate")"
        if [ "$WIDTH" -eq "$main_window_width" ]; then
            window=$candidate
            return 0
        fi
    done
    return 1
}

# Prints the widths of all windows titled Ramivex, each after a space.
ramivex_window_widths() {
    local candidate
    for candidate in $(xdotool search --name '^Ramivex$' 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$candidate")"
        printf ' %s' "$WIDTH"
    done
}

# Saves a screenshot of the whole display as "$work/NAME.png".
shot() { xwd -root -silent | convert xwd:- "png:$work/$1.png"; }

# Prints the brightest pixel of the drawing area (0 to 1), its silver frame counted as black.
area_brightness() {
    xwd -root -silent | convert xwd:- -crop "1000x650+$((client_x + area_left))+$((client_y + area_top))" \
        +repage -fill black -opaque '#C0C0C0' -format '%[fx:maxima]' info: 2>/dev/null
}
area_is_blank() { [ "$(area_brightness)" = "0" ]; }
area_has_drawing() { [ "$(area_brightness)" != "0" ]; }

# True once the definition box shows text: some pixel dark on its white. The file named on
# the command line is loaded when the window is first activated, so this comes some time
# after the window.
definition_shown() {
    [ "$(xwd -root -silent | convert xwd:- -crop "540x230+$((client_x + 1042))+$((client_y + 234))" \
        +repage -format '%[fx:minima < 0.5]' info: 2>/dev/null)" = 1 ]
}

# Clicks the Draw button.
press_draw() {
    xdotool mousemove $((client_x + draw_button_centre_x)) $((client_y + draw_button_centre_y)) click 1
}

# Chooses Fractal > Exit (a click on the menu's title, then its last item), waits up to 20 s
# for the program to end and clears `program_pid`; fails unless it ended with status 0.
exit_with_fractal_exit() {
    xdotool mousemove $((client_x + 25)) $((window_y + menu_height / 2)) click 1
    sleep 0.5
    xdotool key Up Return
    wait_for 20 program_ended || fail "the program did not end after Fractal > Exit"
    local status=0
    wait "$program_pid" || status=$?
    program_pid=""
    [ "$status" -eq 0 ] || fail "the program exited with status $status"
}
program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }
