#!/usr/bin/env bash
# The images in ui/images are what draw_images.py draws: nobody edited a PNG by
# hand or changed the art without drawing again.
# Usage: icons-drawn.sh IMAGES-DIR
set -euo pipefail
images=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 "$images/draw_images.py" "$out"
status=0
while IFS= read -r file; do
    cmp -s "$out/$file" "$images/$file" || { echo "FAIL: $file differs from what draw_images.py draws" >&2; status=1; }
done < <(cd "$out" && find . -type f | sort)
[ $status -eq 0 ] && echo "ok: $(cd "$out" && find . -type f | wc -l) images as drawn"
exit $status
