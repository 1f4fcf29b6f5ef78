#!/usr/bin/env bash
# Files dropped on the real window under Xvfb, through XDND from another program:
# a drag source of our own is pressed, the pointer moved onto the pane and
# released, all with xdotool. An empty list is no drop at all (no box); one file
# opens as if chosen in the open dialog; two files give the "one file at a time"
# box and change nothing. Which file is open is then seen on disk: the rewrite
# button backs up and rewrites the current file.
# Usage: drop-files.sh QUOLMAR DRAG-SOURCE
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb-lib.sh"
quolmar=$1 drag_source=$2
title="Quolmar   Varnesh  2012.2.3"
box="系统信息"

work=$(mktemp -d)
mkdir -p "$work/start" "$work/drop" "$work/other"
printf 'int f()\n{\nreturn 1;\n}\n' >"$work/drop/dropped.c"
printf 'int g()\n{\nreturn 2;\n}\n' >"$work/other/a.c"
printf 'int h()\n{\nreturn 3;\n}\n' >"$work/other/b.c"
untouched=$(cat "$work/other/a.c" "$work/other/b.c")

source_pid=
trap '[ -n "$source_pid" ] && kill "$source_pid" 2>/dev/null; cleanup' EXIT

start_window "$work/start"
eval "$(xdotool getwindowgeometry --shell "$main")"
# The middle of the pane, in screen coordinates (the pane passes dropped files on
# to the window).
pane_x=$((X + 372)) pane_y=$((Y + 256))

source_said() { grep -qx "$1" "$work/source.out"; }

# Drags FILE... (none: an empty list) from a fresh drag source onto the pane,
# waits for the window's answer, ANSWER (taken or refused), and releases. The
# source's report is left in $work/source.out.
drop() {
    local answer=$1; shift
    "$drag_source" "$@" >"$work/source.out" 2>"$work/source.err" &
    source_pid=$!
    timeout=60 wait_until window_shown "^drag source\$" || fail "no drag source: $(cat "$work/source.err")"
    local from; from=$(find_window "^drag source\$")
    # A press that came before the source took input is lost on a loaded machine:
    # pressed again until the drag has started.
    local attempt started=
    for attempt in 1 2 3 4 5 6; do
        eval "$(xdotool getwindowgeometry --shell "$from")"
        xdotool mousemove --sync "$((X + WIDTH / 2))" "$((Y + HEIGHT / 2))" mousedown 1
        if timeout=10 wait_until source_said dragging; then started=1; break; fi
        xdotool mouseup 1
    done
    [ -n "$started" ] || fail "the drag did not start"
    # Onto the pane in steps, as a hand would. The window's parts outside the pane
    # refuse on the way, and their answers can still come in once the pointer is on
    # the pane: what counts is the last answer after a few more small moves on it.
    local step
    for step in 1 2 3 4; do
        xdotool mousemove "$((X + (pane_x - X) * step / 4))" "$((Y + (pane_y - Y) * step / 4))"
    done
    local mark; mark=$(wc -l <"$work/source.out")
    local nudge=0
    nudge() { nudge=$((1 - nudge)); xdotool mousemove "$((pane_x + nudge))" "$pane_y"; }
    answers() { tail -n +"$((mark + 1))" "$work/source.out" | grep '^status ' || true; }
    answered() { [ -n "$(answers)" ] || { nudge; false; }; }
    timeout=30 wait_until answered || fail "the window did not answer the drag of ${*:-nothing}"
    for step in 1 2 3; do nudge; sleep 0.2; done
    sleep 0.5
    [ "$(answers | tail -1)" = "status $answer" ] ||
        fail "the window did not answer '$answer' to the drag of ${*:-nothing}: $(cat "$work/source.out")"
    xdotool mouseup 1
}
# The window has opened a file in folder $1: opening one makes its folder the current one.
opened_in() { [ "$(readlink "/proc/$app_pid/cwd")" = "$(cd "$1" && pwd -P)" ]; }
# Waits for the source to tell how the drag ended, then closes it. A drop is over
# for the source before the window has asked for the names: close it only once
# the window has them.
drag_ended() {
    timeout=30 wait_until source_said "done $1" ||
        fail "the drag did not end with '$1': $(cat "$work/source.out" "$work/source.err")"
    echo "the drag source said: $(tr '\n' ' ' <"$work/source.out")"
    kill "$source_pid" 2>/dev/null || true
    wait "$source_pid" 2>/dev/null || true
    source_pid=
}

# An empty list names no file: the window refuses the drag, no box.
drop refused
drag_ended ignore
! source_said "status taken" || fail "the window took an empty drag"
window_gone "^$box\$" || fail "a box for an empty drop"
echo "ok: an empty drop refused without a box"

# One file: taken and opened (seen below, on disk).
drop taken "$work/drop/dropped.c"
timeout=30 wait_until opened_in "$work/drop" || fail "the dropped file was not opened"
drag_ended copy
window_gone "^$box\$" || fail "a box for a drop of one file"
echo "ok: a drop of one file taken"

# Two files: "one file at a time", and the open file stays the one dropped before.
drop taken "$work/other/a.c" "$work/other/b.c"
timeout=30 wait_until window_shown "^$box\$" || fail "no box for a drop of two files"
answer_box "$box"
drag_ended copy
echo "ok: a drop of two files refused with a box"

# The current file is the one dropped: the rewrite button backs it up and
# rewrites it, in its own folder.
for attempt in 1 2 3 4 5 6; do
    click_in "$main" 816 228
    timeout=10 wait_until window_shown "$box" && break
done
answer_box "$box"
answer_box "$box"
timeout=20 wait_until test -d "$work/drop/backup" || fail "no backup folder beside the dropped file"
backups=("$work"/drop/backup/*dropped.c)
[ -f "${backups[0]}" ] || fail "no backup of the dropped file: $(ls "$work/drop/backup")"
grep -q $'^    return 1;\r$' "$work/drop/dropped.c" || fail "the dropped file was not rewritten"
[ "$(cat "$work/other/a.c" "$work/other/b.c")" = "$untouched" ] || fail "a file of the refused drop changed"
[ ! -e "$work/other/backup" ] || fail "a file of the refused drop was backed up"
xdotool key alt+F4
app_status 30 || fail "exit status $?"
echo "ok: the dropped file is the one backed up and rewritten"
