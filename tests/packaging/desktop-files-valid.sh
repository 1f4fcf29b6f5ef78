#!/usr/bin/env bash
# The desktop entry, the metainfo and the man pages pass the checks the
# package check runs on them, so a mistake shows up with the other tests.
# Usage: desktop-files-valid.sh SOURCE-DIR
set -euo pipefail
src=$1
desktop-file-validate "$src/packaging/quolmar.desktop"
metainfo=$src/packaging/io.github.quolmar.Quolmar.metainfo.xml
appstreamcli validate --no-net "$metainfo"
# The screenshots' addresses point into the repository's docs/ folder.
shots=$(grep -o '<image[^>]*>[^<]*/main/docs/[^<]*' "$metainfo" | sed 's|.*/main/||')
[ "$(echo "$shots" | wc -l)" -eq 2 ] || { echo "FAIL: expected two screenshots in docs/: $shots" >&2; exit 1; }
for shot in $shots; do
    [ -f "$src/$shot" ] || { echo "FAIL: the metainfo shows $shot, which is not in the tree" >&2; exit 1; }
done
for page in "$src"/cli/*.1 "$src"/ui/*.1; do
    # As lintian reads a man page: any warning of groff fails.
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || { echo "FAIL: $page: $warnings" >&2; exit 1; }
done
echo "ok: desktop entry, metainfo and man pages"
