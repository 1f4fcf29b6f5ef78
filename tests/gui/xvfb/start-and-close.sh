#!/usr/bin/env bash
# Starts the real window under Xvfb, waits for it by its title, checks its restart
# onto huge pages, takes a screenshot,
# closes it with Alt+F4 and checks that the program ends with status 0.
# Usage: start-and-close.sh QUOLMAR SCREENSHOT.png
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb-lib.sh"
quolmar=$1 shot=$2
title="Quolmar   Varnesh  2012.2.3"

work=$(mktemp -d)
start_window "$work"
window=$main
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" -eq 901 ] && [ "$HEIGHT" -eq 516 ] || fail "window is ${WIDTH}x$HEIGHT, not 901x516"
[ "$X" -eq $(((1280 - 901) / 2)) ] && [ "$Y" -eq $(((800 - 516) / 2)) ] || fail "window at $X,$Y is not centred"
# Where the kernel gives huge pages on request, the window has restarted itself
# once (same process) with the allocator told to ask for them.
if grep -q '\[madvise\]' /sys/kernel/mm/transparent_hugepage/enabled 2>/dev/null; then
  tr '\0' '\n' <"/proc/$app_pid/environ" | grep -q '^GLIBC_TUNABLES=.*glibc.malloc.hugetlb=1' ||
    fail "the window did not restart onto huge pages"
fi
sleep 1 # let the first paint finish
shoot_window "$window" "$shot" || fail "no screenshot"
[ -s "$shot" ] || fail "empty screenshot"

xdotool key alt+F4
app_status 30 || fail "exit status $? after Alt+F4"
echo "ok: window shown, screenshot $shot, Alt+F4 ended it with status 0"
