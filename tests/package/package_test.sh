#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package as scripts/make-deb makes it: two copies of the sources, in folders of other
# names and depths, one under umask 022 and one under 077, give the same package and debug package
# byte for byte, and make-deb prints its path alone; every packaged program
# is hardened as Debian's build flags have it; lintian finds no error, no warning and no hardening
# tag in either package; CPack tells nothing on the error stream; the package installs (into a
# private root, with dpkg), the menu's desktop entry starts the game in a real window under Xvfb
# and the window's close button ends it, the installed program plays headless with its installed
# data, and purging it leaves nothing behind. A make-deb that fails leaves no package and says so
# in one line; DEB_BUILD_OPTIONS=noopt and nostrip build without optimisation and keep the symbols.
#   package_test.sh SOURCE_DIR WINDOW_CLOSE
# Exits 77 (skipped) when lintian, hardening-check, Xvfb or xdotool is missing.
set -u
source_dir=$1 close_window=$2

# shellcheck source-path=SCRIPTDIR source=../window/xvfb.sh
. "$(dirname "$0")/../window/xvfb.sh"
require_x_tools xdotool lintian dpkg-deb hardening-check

start_window_test

# The first failure ends the test.
fail() {
    echo "FAIL: $*"
    exit 1
}

# The sources as they stand, without builds or git's records (the version then names no commit,
# alike in both), told where the game's home is.
homepage='https://lumora.example/?page=1&lang=en' contact='Jo Packager <jo@lumora.example>'
# The second copy is made and built under a packager's strict umask, which must change nothing.
copies=("$tmp/a/lumora" "$tmp/bb/other/src")
umasks=(022 077)
for i in 0 1; do
    copy=${copies[$i]}
    (
        umask "${umasks[$i]}"
        mkdir -p "$copy"
        tar -C "$source_dir" --exclude='./build*' --exclude=./.git --exclude=./.cache \
            --exclude=./tests/web/node_modules -c . | tar -x -C "$copy"
        "$copy/scripts/make-deb" -DLUMORA_HOMEPAGE="$homepage" -DLUMORA_UPSTREAM_CONTACT="$contact" \
            -DLUMORA_PACKAGE_MAINTAINER="$contact" >"$tmp/make-deb.out" 2>"$tmp/make-deb.err"
    ) || fail "make-deb in $copy under umask ${umasks[$i]} failed: $(tail -n 5 "$tmp/make-deb.err")"
    ! grep -q '^CPack' "$tmp/make-deb.err" || fail "make-deb let CPack talk: $(cat "$tmp/make-deb.err")"
done
deb=$(ls "${copies[0]}"/build-deb/lumora_*.deb 2>/dev/null | head -n 1)
ddeb=$(ls "${copies[0]}"/build-deb/lumora-dbgsym_*.ddeb 2>/dev/null | head -n 1)
[ -n "$deb" ] && [ -n "$ddeb" ] || fail "make-deb made no lumora_*.deb and lumora-dbgsym_*.ddeb"
[ "$(cat "$tmp/make-deb.out")" = "${copies[1]}/build-deb/$(basename "$deb")" ] ||
    fail "make-deb printed '$(head -n 3 "$tmp/make-deb.out")', not the package's path alone"
for package in "$deb" "$ddeb"; do
    cmp "$package" "${copies[1]}/build-deb/$(basename "$package")" ||
        fail "$(basename "$package") differs between two folders, built under umask 022 and 077"
done

dpkg-deb -f "$deb" Depends | grep -q 'libsdl2-2.0-0' || fail "the package does not depend on SDL2"
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$contact" ] ||
    fail "the package's Maintainer is '$(dpkg-deb -f "$deb" Maintainer)', not '$contact'"
[ "$(dpkg-deb -f "$deb" Homepage)" = "$homepage" ] ||
    fail "the package's Homepage is '$(dpkg-deb -f "$deb" Homepage)', not '$homepage'"
for package in "$deb" "$ddeb"; do
    found=$(lintian --tag-display-limit 0 "$package" 2>/dev/null | grep -E '^[EW]: |hardening')
    [ -z "$found" ] || fail "lintian on $(basename "$package"):"$'\n'"$found"
done

# Debian 12's hardened flags give these five; stack clash and control flow protection are not
# among them.
mkdir "$tmp/unpacked"
dpkg-deb -x "$deb" "$tmp/unpacked"
grep -qxF '  <url type="homepage">https://lumora.example/?page=1&amp;lang=en</url>' \
    "$tmp"/unpacked/usr/share/metainfo/*.metainfo.xml || fail "the metadata does not name the homepage"
grep -qxF "Upstream-Contact: $contact" "$tmp/unpacked/usr/share/doc/lumora/copyright" ||
    fail "the copyright file does not name the contact"
signed=$(zcat "$tmp/unpacked/usr/share/doc/lumora/changelog.gz" | sed -n 's/^ -- \(.*>\)  .*/\1/p' | sort -u)
[ "$signed" = "$contact" ] || fail "the changelog is signed by '$signed', not the maintainer '$contact'"
for program in "$tmp"/unpacked/usr/games/*; do
    report=$(hardening-check "$program")
    for line in 'Position Independent Executable' 'Stack protected' 'Fortify Source functions' \
        'Read-only relocations' 'Immediate binding'; do
        grep -q "^ $line: yes" <<<"$report" || fail "hardening-check:"$'\n'"$report"
    done
    # Stripped as Debian strips: no section naming the compiler either.
    ! readelf -S "$program" | grep -q '\.comment' || fail "$(basename "$program") has a .comment section"
done
# The debug package holds the symbols of every packaged program, by its build ID.
symbols=$(dpkg-deb -c "$ddeb")
for program in "$tmp"/unpacked/usr/games/*; do
    id=$(readelf -n "$program" | sed -n 's/.*Build ID: //p')
    grep -q "/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug$" <<<"$symbols" ||
        fail "the debug package lacks the symbols of $(basename "$program") (build ID '$id')"
done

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
# Sources without git's records: the version names no commit.
"$root/usr/games/lumora" --version >"$tmp/version.txt"
[ "$(wc -l <"$tmp/version.txt")" = 4 ] && ! grep -q git "$tmp/version.txt" ||
    fail "lumora --version from sources outside git: $(cat "$tmp/version.txt")"

"${dpkg_[@]}" --purge lumora >"$tmp/dpkg.log" 2>&1 || fail "dpkg --purge failed: $(cat "$tmp/dpkg.log")"
left=$(cd "$root" && find . -mindepth 1 -not -path './var/lib/dpkg*' -not -path './var/lib' \
    -not -path './var')
[ -z "$left" ] || fail "purging the package left behind: $left"

# A run that fails leaves no package, not even the one an earlier run made, and says in one line
# what failed: here the packing of the debug package, after CPack has made the package.
copy=${copies[1]}
mkdir "$tmp/bin"
printf '#!/bin/sh\necho "dpkg-deb: error: out of disk space" >&2\nexit 2\n' >"$tmp/bin/dpkg-deb"
chmod +x "$tmp/bin/dpkg-deb"
PATH="$tmp/bin:$PATH" "$copy/scripts/make-deb" >"$tmp/make-deb.out" 2>"$tmp/make-deb.err" &&
    fail "make-deb succeeded with a dpkg-deb that fails"
[ ! -s "$tmp/make-deb.out" ] || fail "a failed make-deb printed: $(cat "$tmp/make-deb.out")"
tail -n 1 "$tmp/make-deb.err" | grep -q '^make-deb: packing the debug package failed' ||
    fail "a failed make-deb ended its error stream with: $(tail -n 3 "$tmp/make-deb.err")"
left=$(ls "$copy"/build-deb/*.deb "$copy"/build-deb/*.ddeb 2>/dev/null)
[ -z "$left" ] || fail "a failed make-deb left behind: $left"

# DEB_BUILD_OPTIONS as a packager gives them, under umask 077 again: noopt builds with -O0 alone
# (no build type's -O2 after it), nostrip keeps the programs' symbols and makes no debug package;
# the package's folders and files are open to all as ever.
(umask 077 && DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS-} noopt nostrip" "$copy/scripts/make-deb" \
    >"$tmp/make-deb.out" 2>"$tmp/make-deb.err") ||
    fail "make-deb with noopt nostrip failed: $(tail -n 5 "$tmp/make-deb.err")"
deb=$(cat "$tmp/make-deb.out")
[ -f "$deb" ] || fail "make-deb with noopt nostrip printed '$deb', not a package"
left=$(ls "$copy"/build-deb/*.ddeb 2>/dev/null)
[ -z "$left" ] || fail "make-deb with nostrip made a debug package: $left"
modes=$(dpkg-deb -c "$deb" | awk '$1 != "drwxr-xr-x" && $1 != "-rw-r--r--" && $1 != "-rwxr-xr-x" &&
    $1 != "lrwxrwxrwx"')
[ -z "$modes" ] || fail "under umask 077 the package holds:"$'\n'"$modes"
rm -rf "$tmp/unpacked" && mkdir "$tmp/unpacked" && dpkg-deb -x "$deb" "$tmp/unpacked"
for program in "$tmp"/unpacked/usr/games/*; do
    producers=$(readelf --debug-dump=info "$program" | grep 'DW_AT_producer')
    [ -n "$producers" ] || fail "with nostrip, $(basename "$program") has no debug information"
    grep -q -- ' -O0' <<<"$producers" && ! grep -Eq -- ' -O[1-3sg]' <<<"$producers" ||
        fail "with noopt, $(basename "$program") was compiled: $(grep -E -- ' -O[1-3sg]' <<<"$producers" | head -n 1)"
done
echo "PASS: packaged under any umask, installed, started from the menu's entry and purged; noopt and nostrip kept"
