#!/usr/bin/env bash
# The road of a typical use, in the real window under Xvfb, with synthetic mouse
# and keyboard input only: open a messy C file through the dialog, pick width 2,
# back up and rewrite it, save it elsewhere; then the files are checked on disk.
# Then a FIFO named at start, and a GBK-named file under a GBK locale.
# Usage: end-to-end.sh QUOLMAR QUOLMAR-INDENT [SCREENSHOT.png]
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb-lib.sh"
quolmar=$1 indent=$2 shot=${3:-}
title="Quolmar   Varnesh  2012.2.3"

work=$(mktemp -d)
mkdir -p "$work/start" "$work/src" "$work/out"
printf 'int main(void)\n{\n      int i;\n  for (i = 0; i < 3; i++)\n        {\nif (i == 1)\n  continue;\n      else\n   printf("%%d\\n", i);\n}\n    switch (i) {\n        case 3:\nreturn 0;\n  default:\n      return 1;\n   }\n}\n' >"$work/src/messy.c"
original=$(cat "$work/src/messy.c"; echo x)

start_window "$work/start"

# Types a full path into the file dialog that is up and confirms it; types it
# again if the dialog is still there (its first folder listing may clear the field).
answer_dialog() {
    local path=$1 dialog
    timeout=30 wait_until window_shown "^$2\$" || fail "no '$2' dialog"
    dialog=$(find_window "^$2\$")
    for attempt in 1 2 3; do
        sleep 0.5
        xdotool key --clearmodifiers ctrl+a
        xdotool type --delay 20 "$path"
        xdotool key Return
        timeout=5 wait_until window_gone "^$2\$" && return 0
    done
    fail "the '$2' dialog did not take $path"
}
without_time() { sed '3d' "$1"; }

# Open.
click_in "$main" 816 156
answer_dialog "$work/src/messy.c" "Open"

# Width 2, typed into the selector.
click_in "$main" 845 72
xdotool key --clearmodifiers ctrl+a
xdotool type "2"
sleep 1
if [ -n "$shot" ]; then shoot_window "$main" "$shot"; fi

# Back up, then rewrite: two boxes.
click_in "$main" 816 228
answer_box "系统信息"
answer_box "系统信息"
timeout=20 wait_until test -d "$work/src/backup" || fail "no backup folder"
backups=("$work"/src/backup/*messy.c)
[ ${#backups[@]} -eq 1 ] || fail "expected one backup, found ${#backups[@]}"
[ "$(cat "${backups[0]}"; echo x)" = "$original" ] || fail "the backup does not hold the original"
name=$(basename "${backups[0]}")
[[ $name =~ ^[0-9]{4}\.[0-9]{2}\.[0-9]{2}\.[0-9]{2}\.[0-9]{2}\.[0-9]{2}messy\.c$ ]] || fail "backup name $name"

# The rewritten file: what the command line formats at width 2 in the window's
# form (stamp lines, CR LF), plus one CR LF.
cp "${backups[0]}" "$work/original.c"
{ "$indent" --stamp --eol=crlf --pad-blank-lines --no-editorconfig -w 2 "$work/original.c"; printf '\r\n'; } >"$work/expected"
cmp <(without_time "$work/src/messy.c") <(without_time "$work/expected") || fail "the rewritten file is not the width-2 text"

# Save as: exactly the pane, without the extra CR LF.
click_in "$main" 816 300
answer_dialog "$work/out/saved.c" "Save As"
answer_box "系统信息"
timeout=20 wait_until test -f "$work/out/saved.c" || fail "nothing saved"
"$indent" --stamp --eol=crlf --pad-blank-lines --no-editorconfig -w 2 "$work/original.c" >"$work/expected-saved"
cmp <(without_time "$work/out/saved.c") <(without_time "$work/expected-saved") || fail "the saved file is not the pane"

xdotool key alt+F4
app_status 30 || fail "exit status $?"
echo "ok: opened, reformatted at width 2, backed up as $name, rewritten and saved as"

# A FIFO named at start: refused with the "cannot open" box at once, and the
# window still answers Alt+F4 (it used to block in open(2) for good).
mkfifo "$work/src/p.c"
launch "$work/src/p.c"
timeout=30 wait_until window_shown "^Quolmar\$" || fail "no box for the FIFO"
answer_box "Quolmar"
timeout=10 wait_until window_shown "$title" || fail "no main window after the FIFO"
main=$(find_window "$title")
xdotool windowactivate --sync "$main" 2>/dev/null || click_in "$main" 300 200
xdotool key alt+F4
app_status 30 || fail "exit status $? after the FIFO"
echo "ok: a FIFO argument refused without blocking"

# Under a GBK locale: a file whose name is GBK bytes, chosen in the open dialog by
# typing its Chinese name, is the file backed up and rewritten.
gbk_name=$(printf '\xb3\xcc\xd0\xf2.c')
printf 'int f()\n{\nreturn 1;\n}\n' >"$work/src/$gbk_name"
cd "$work/start"
LANG=zh_CN.GBK LC_ALL=zh_CN.GBK launch
timeout=60 wait_until main_shown || fail "no main window under GBK"
main=$(find_window "$title")
# The program's X properties are then in the locale's encoding, which xdotool
# cannot match against a Chinese title: a dialog or box is the window over the main one.
over_main() { xdotool search --onlyvisible --name . 2>/dev/null | grep -vx "$main" | head -1; }
shown_over_main() { [ -n "$(over_main)" ]; }
answer_over_main() { # [TEXT]: types TEXT (a path) first
    timeout=30 wait_until shown_over_main || fail "nothing over the main window"
    local over; over=$(over_main)
    for attempt in 1 2 3; do
        sleep 0.5
        if [ -n "${1:-}" ]; then
            xdotool key --clearmodifiers ctrl+a
            xdotool type --delay 20 "$1"
        fi
        xdotool key Return
        timeout=5 wait_until id_gone "$over" && return 0
    done
    fail "the window over the main one stayed"
}
# A click that came before the window took input is lost on a loaded machine: the
# button is clicked again until its dialog shows (once shown, it blocks the window).
click_until_over() {
    for attempt in 1 2 3 4 5 6; do
        click_in "$main" "$1" "$2"
        timeout=10 wait_until shown_over_main && return 0
    done
    fail "nothing over the main window after clicking at $1,$2"
}
# The first box after the rewrite button says the backup is made, so the backup is
# there when it shows. Without it the box is another one: on a loaded machine the
# dialog may have lost part of the typed name (the open then failed, or opened
# nothing); that box is answered and the file opened again.
for attempt in 1 2 3; do
    click_until_over 816 156
    answer_over_main "$work/src/程序.c"
    click_until_over 816 228
    compgen -G "$work/src/backup/*$gbk_name" >/dev/null && break
    [ $attempt -lt 3 ] || fail "the GBK-named file did not open through the dialog"
    echo "no backup when the box showed: the box answered, the file opened again"
    answer_over_main
done
answer_over_main
answer_over_main
timeout=20 wait_until test -d "$work/src/backup" || fail "no backup folder under GBK"
gbk_backups=("$work"/src/backup/*"$gbk_name")
[ -f "${gbk_backups[0]}" ] || fail "no backup of the GBK-named file: $(ls "$work/src/backup")"
grep -q $'^    return 1;\r$' "$work/src/$gbk_name" || fail "the GBK-named file was not rewritten"
xdotool key alt+F4
app_status 30 || fail "exit status $? under GBK"
echo "ok: a GBK-named file opened through the dialog, backed up and rewritten"
