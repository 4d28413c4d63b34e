#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The manual pages format without a warning, carry the build's version and the release's date,
# and tell of every option their program's --help names; lumora's also of every exit status and
# script verb, and the README of every option too.
#   man_pages_test.sh VERSION MAN_DIR README LUMORA PICTURES VOC VOICES
set -u
version=$1 man_dir=$2 readme=$3
shift 3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

if ! command -v groff >/dev/null; then
    echo "SKIP: groff is not installed (Debian package groff-base)"
    exit 77
fi

# The long options a --help lists at the start of a line.
help_options() {
    "$1" --help | grep -oE '^ +(-h, )?--[a-z-]+' | grep -oE -- '--[a-z-]+'
}

# The date of the release: that of the changelog's latest entry.
released=$(date -u -d "$(sed -n 's/^ -- .*>  //p' "$(dirname "$readme")/cmake/changelog" | head -n 1)" +%F)
for program in "$@"; do
    name=$(basename "$program")
    page=$man_dir/$name.6
    [ -f "$page" ] || { fail "no manual page $page"; continue; }
    groff -man -Tutf8 -ww -z "$page" 2>"$tmp/warnings"
    [ ! -s "$tmp/warnings" ] || fail "$name.6 formats with warnings: $(cat "$tmp/warnings")"
    grep -q "^\.TH .* \"Lumora $version\"" "$page" || fail "$name.6 does not carry version $version"
    grep -q "^\.TH [^ ]* 6 \"$released\" " "$page" ||
        fail "$name.6 is not dated $released, the changelog's latest entry: $(grep '^\.TH' "$page")"
    LC_ALL=C groff -man -Tascii -P-cbou "$page" 2>/dev/null >"$tmp/$name.txt"
    for section in NAME SYNOPSIS DESCRIPTION 'EXIT STATUS' 'SEE ALSO'; do
        grep -qx "$section" "$tmp/$name.txt" || fail "$name.6 has no $section section"
    done
    for option in $(help_options "$program"); do
        grep -qF -- "$option" "$tmp/$name.txt" || fail "$name.6 does not tell of $option"
    done
done

lumora=$1
page=$tmp/lumora.txt
for section in OPTIONS KEYS ENVIRONMENT FILES; do
    grep -qx "$section" "$page" || fail "lumora.6 has no $section section"
done
# Every exit status of --help, and every verb and log line of the headless runner's contract.
for status in $("$lumora" --help | sed -n '/^Exit status:/,/^$/p' | grep -oE '^ +[0-9]+' | tr -d ' ') 90; do
    sed -n '/^EXIT STATUS/,/^[A-Z]/p' "$page" | grep -qE "^ +$status +[A-Z]" ||
        fail "lumora.6 does not give exit status $status"
done
for word in 'key N' 'key 0:N' 'move X Y' 'down X Y' 'up X Y' 'click X Y' 'shift 0|1' \
    'shot FILE.png' 'dump FILE' wait close 'tone HZ' 'tone off' 'voice start FRAMES RATE' 'voice end' \
    'exit STATUS' Alt+Enter F11 F12 SOUND KENO.DAT CT-VOICE.DRV user-dirs.dirs; do
    grep -qF -- "$word" "$page" || fail "lumora.6 does not tell of '$word'"
done
for option in $(help_options "$lumora"); do
    grep -qF -- "$option" "$readme" || fail "the README does not tell of lumora $option"
done

if [ "$failures" -gt 0 ]; then
    echo "$failures manual page checks failed"
    exit 1
fi
echo "all manual page checks passed"
