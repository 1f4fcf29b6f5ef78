#!/usr/bin/env bash
# The version lives in CMake's project() line; every other place that states it
# must say the same, or a package would ship with a stale number somewhere.
# Usage: versions-agree.sh VERSION SOURCE-DIR QUOLMAR-INDENT
set -euo pipefail
version=$1 src=$2 indent=$3
status=0
agree() {
    if [ "$2" != "$version" ]; then
        echo "FAIL: $1 says '$2', CMakeLists.txt says '$version'" >&2
        status=1
    fi
}
changelog=$(sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p' "$src/debian/changelog")
agree "debian/changelog" "${changelog%-*}"   # a Debian revision, if any, is not ours
agree "the newest release in the metainfo" \
    "$(grep -o '<release version="[^"]*"' "$src/packaging/io.github.quolmar.Quolmar.metainfo.xml" | head -1 | cut -d'"' -f2)"
for page in "$src"/cli/*.1 "$src"/ui/*.1; do
    agree "${page#"$src"/}" "$(sed -n 's/^\.TH .*"Quolmar \([^"]*\)".*/\1/p' "$page")"
done
agree "quolmar-indent --version" "$("$indent" --version | sed -n '1s/^quolmar-indent //p')"
[ $status -eq 0 ] && echo "ok: $version everywhere"
exit $status
