# Shared by the tests that start the real window under Xvfb and drive it with
# xdotool. Everything polls with a deadline, so a loaded machine only makes them slower.
set -euo pipefail

xvfb_pid= app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    [ -n "${work:-}" ] && rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Polls "$@" every 0.1 s for up to $timeout seconds (default 20).
wait_until() {
    local deadline=$((SECONDS + ${timeout:-20}))
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}

# Starts Xvfb on a display it picks itself and checks that a client gets through;
# a server that died or lost its socket at start is started again (twice at most),
# its log shown if all three fail.
start_xvfb() {
    local attempt number fifo log
    for attempt in 1 2 3; do
        fifo=$(mktemp -u); mkfifo "$fifo"
        log=$(mktemp)
        Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fifo" 2>"$log" &
        xvfb_pid=$!
        number=
        read -r -t 30 number <"$fifo" || true
        rm -f "$fifo"
        if [ -n "$number" ] && DISPLAY=":$number" timeout 10 xdotool getdisplaygeometry >/dev/null 2>&1; then
            rm -f "$log"
            export DISPLAY=":$number"
            unset QT_QPA_PLATFORM WAYLAND_DISPLAY
            return 0
        fi
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=
        [ $attempt -lt 3 ] || { cat "$log" >&2; rm -f "$log"; fail "Xvfb did not start (display '${number}')"; }
        rm -f "$log"
        sleep 1
    done
}

# The visible window whose title matches, or nothing.
find_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
window_shown() { [ -n "$(find_window "$1")" ]; }
window_gone() { [ -z "$(find_window "$1")" ]; }
app_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
# The main window ($title) is up; a program that ended instead fails at once,
# its errors ($work/stderr) shown.
main_shown() {
    if app_ended; then cat "$work/stderr" >&2; fail "the program ended"; fi
    window_shown "$title"
}

# Waits for the program to end and gives its exit status.
app_status() {
    timeout=${1:-20} wait_until app_ended || fail "the program did not end"
    local status=0
    wait "$app_pid" || status=$?
    app_pid=
    return $status
}

# Clicks at x, y inside the window (client coordinates).
click_in() {
    local window=$1 x=$2 y=$3
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove "$((X + x))" "$((Y + y))" click 1
}

# Screenshot of the window alone (Xvfb has no window manager, so no frame).
shoot_window() {
    local window=$1 file=$2
    eval "$(xdotool getwindowgeometry --shell "$window")"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$file"
}
