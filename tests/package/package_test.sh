#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package of a build configured by scripts/make-deb: cpack makes it, lintian finds no
# error in it, it installs (into a private root, with dpkg), the menu's desktop entry starts the
# game in a real window under Xvfb and the window's close button ends it, the installed program
# plays headless with its installed data, and purging it leaves nothing behind.
#   package_test.sh PACKAGE_BUILD WINDOW_CLOSE
# Exits 77 (skipped) when lintian, Xvfb or xdotool is missing.
set -u
build=$1 close_window=$2

# shellcheck source-path=SCRIPTDIR source=../window/xvfb.sh
. "$(dirname "$0")/../window/xvfb.sh"
require_x_tools xdotool lintian dpkg-deb

start_window_test

# The first failure ends the test.
fail() {
    echo "FAIL: $*"
    exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/cpack" >"$tmp/cpack.log" 2>&1 ||
    fail "cpack failed: $(tail -n 5 "$tmp/cpack.log")"
deb=$(ls "$tmp"/cpack/lumora_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "cpack made no lumora_*.deb: $(ls "$tmp/cpack")"

dpkg-deb -f "$deb" Depends | grep -q 'libsdl2-2.0-0' || fail "the package does not depend on SDL2"
errors=$(lintian --no-tag-display-limit "$deb" 2>/dev/null | grep '^E: ')
[ -z "$errors" ] || fail "lintian found errors:"$'\n'"$errors"

# A root of its own with an empty package database; the libraries come from the system.
root=$tmp/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
dpkg_=(dpkg --root="$root" --log=/dev/null --force-not-root --force-depends --force-script-chrootless)
"${dpkg_[@]}" -i "$deb" >"$tmp/dpkg.log" 2>&1 || fail "dpkg -i failed: $(cat "$tmp/dpkg.log")"
[ -x "$root/usr/games/lumora" ] || fail "the package has no /usr/games/lumora"

# The menu runs the entry's Exec with the games folder in PATH, as Debian's default PATH has it.
entry=$root/usr/share/applications/org.lumora.Lumora.desktop
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ -n "$exec_line" ] || fail "the desktop entry has no Exec line"
mkdir "$tmp/home"
(cd "$tmp/home" && HOME="$tmp/home" SDL_AUDIODRIVER=dummy PATH="$root/usr/games:/usr/bin:/bin" \
    exec $exec_line) >"$tmp/out" 2>"$tmp/err" &
program_pid=$!
await_window 20 || fail "the desktop entry's '$exec_line' opened no window: $(cat "$tmp/out" "$tmp/err")"
grep -q 'Sound Blaster not detected' "$tmp/out" && fail "the installed game found no voice driver"
"$close_window" "$window"
await_exit 10
[ "$status" = timeout ] && fail "the game did not end when its window was closed"
[ "$status" = 0 ] || fail "the game from the menu ended with status $status: $(cat "$tmp/err")"

# Headless, from a directory without data: the installed files make a game with its voices.
printf '0 key 13\n1000 click 30 30\n2000 click 128 450\n' >"$tmp/home/script.txt"
(cd "$tmp/home" && "$root/usr/games/lumora" --headless --script script.txt --log log.txt \
    >out.txt 2>err.txt)
status=$?
[ "$status" = 90 ] || fail "the installed game ended with status $status: $(cat "$tmp/home/err.txt")"
grep -q 'voice start' "$tmp/home/log.txt" || fail "the installed game played no voice"

"${dpkg_[@]}" --purge lumora >"$tmp/dpkg.log" 2>&1 || fail "dpkg --purge failed: $(cat "$tmp/dpkg.log")"
left=$(cd "$root" && find . -mindepth 1 -not -path './var/lib/dpkg*' -not -path './var/lib' \
    -not -path './var')
[ -z "$left" ] || fail "purging the package left behind: $left"
echo "PASS: packaged, installed, started from the menu's entry and purged"
