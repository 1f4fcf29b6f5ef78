# Shared by the tests that start the real window under Xvfb and drive it with
# xdotool. Everything polls with a deadline, so a loaded machine only makes them slower.
set -euo pipefail

xvfb_pid= app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    stop_xvfb
    [ -n "${work:-}" ] && rm -rf "$work"
}
trap cleanup EXIT

# A failure while the server runs leaves a picture of the screen behind, named in the message.
fail() {
    local shot=
    if [ -n "${xvfb_pid:-}" ] && [ -n "${DISPLAY:-}" ]; then
        shot=${TMPDIR:-/tmp}/xvfb-failure-$$.png
        import -window root "$shot" 2>/dev/null || shot=
    fi
    echo "FAIL: $*${shot:+ (the screen: $shot)}" >&2
    exit 1
}

# Polls "$@" every 0.1 s for up to $timeout seconds (default 20).
wait_until() {
    local deadline=$((SECONDS + ${timeout:-20}))
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}

# Starts Xvfb on a display of its own: a number picked at random from 100 to 899
# that nothing holds, so a server of an earlier test that is still going away can
# never take the socket of this one's from under it. -noreset: without it the
# server tears itself down and builds itself again whenever its last client
# leaves (the readiness probe below is one), and a program that connects in that
# moment can be turned away. Ready once a client gets through; a server that does
# not come up is started again on another number. Its log stays in $xvfb_log.
start_xvfb() {
    local attempt number
    for attempt in 1 2 3 4 5; do
        number=$((100 + RANDOM % 800))
        [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ] && continue
        xvfb_log=$(mktemp)
        Xvfb ":$number" -screen 0 1280x800x24 -nolisten tcp -noreset 2>"$xvfb_log" &
        xvfb_pid=$!
        if timeout=30 wait_until xvfb_answers "$number"; then
            export DISPLAY=":$number"
            unset QT_QPA_PLATFORM WAYLAND_DISPLAY
            return 0
        fi
        # Its log goes with it: shown first when this was the last try.
        [ $attempt -lt 5 ] || cat "$xvfb_log" >&2
        stop_xvfb
        [ $attempt -lt 5 ] || fail "Xvfb did not start"
    done
    fail "no free display number"
}
# A process that is running: kill -0 also succeeds on one that has ended but not
# been waited for, and a server that ended at once (its display taken) must not
# pass for ours while another one answers on that number.
running() {
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
    [[ $state != Z* ]]
}
# The server is up and a client reaches it; false at once when it ended.
xvfb_answers() {
    running "$xvfb_pid" || return 1
    DISPLAY=":$1" timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1
}
# Ends the server and waits until it is gone (it removes its socket on the way out).
stop_xvfb() {
    [ -n "$xvfb_pid" ] || return 0
    kill "$xvfb_pid" 2>/dev/null || true
    local i
    for i in $(seq 50); do running "$xvfb_pid" || break; sleep 0.1; done
    kill -9 "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
    rm -f "${xvfb_log:-}"
}

# The visible window whose title matches, or nothing.
find_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
window_shown() { [ -n "$(find_window "$1")" ]; }
window_gone() { [ -z "$(find_window "$1")" ]; }
app_ended() { ! running "$app_pid"; }
# The window with this X id is no longer shown.
id_gone() { ! xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$1"; }
# Presses OK in the message box titled $1 that is up (a box may follow with the same title).
answer_box() {
    timeout=30 wait_until window_shown "^$1\$" || fail "no '$1' box"
    local box; box=$(find_window "^$1\$")
    sleep 0.3
    xdotool key Return
    timeout=10 wait_until id_gone "$box" || fail "the '$1' box stayed"
}
# The main window ($title) is up; a program that ended instead fails at once,
# its errors ($work/stderr) shown.
main_shown() {
    if app_ended; then cat "$work/stderr" >&2; fail "the program ended"; fi
    window_shown "$title"
}

# Starts the program ($quolmar "$@") in the background, its errors in
# $work/stderr, and waits until it has a window or has ended. A program that
# could not reach the display is no fault of its own: what the server said and
# whether it still runs are shown, and both are started afresh, twice at most.
launch() {
    local attempt
    for attempt in 1 2 3; do
        "$quolmar" "$@" 2>"$work/stderr" &
        app_pid=$!
        timeout=60 wait_until app_up_or_ended || fail "the program neither showed a window nor ended"
        grep -q 'could not connect to display' "$work/stderr" 2>/dev/null && app_ended || return 0
        wait "$app_pid" 2>/dev/null || true
        echo "note: the program could not connect to $DISPLAY (attempt $attempt); the server $(running "$xvfb_pid" && echo runs || echo had ended), its log:" >&2
        cat "$xvfb_log" >&2
        stop_xvfb
        start_xvfb
    done
    cat "$work/stderr" >&2
    fail "the program could not connect to the display three times"
}
app_up_or_ended() {
    app_ended || [ -n "$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -1)" ]
}

# Starts Xvfb and the program in folder $1, and waits for its main window
# ($title), whose id goes into $main.
start_window() {
    start_xvfb
    cd "$1"
    launch
    timeout=60 wait_until main_shown || fail "no main window"
    main=$(find_window "$title")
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
