#!/usr/bin/env bash
# cmake --install to a fresh prefix gives the program, its data, the tools, a desktop entry and an
# icon; moved to another place, the installed program still finds its data and plays a game
# headless from any directory.
#   install_test.sh BUILD_DIR
set -u
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

cmake --install "$build" --prefix "$tmp/prefix" >"$tmp/install.log" 2>&1 ||
    fail "cmake --install failed: $(tail -n 3 "$tmp/install.log")"

for f in bin/lumora bin/lumora-pictures bin/lumora-voc bin/lumora-voices \
    share/lumora/KENO.DAT share/lumora/KNODATA1.DAT share/lumora/KNODATA2.DAT \
    share/lumora/KNODATA3.DAT share/lumora/KNODATA4.DAT share/lumora/CT-VOICE.DRV \
    share/applications/lumora.desktop share/icons/hicolor/128x128/apps/lumora.png \
    share/man/man6/lumora.6 share/man/man6/lumora-pictures.6 share/man/man6/lumora-voc.6 \
    share/man/man6/lumora-voices.6; do
    [ -e "$tmp/prefix/$f" ] || fail "the install has no $f"
done
grep -qx 'Exec=lumora' "$tmp/prefix/share/applications/lumora.desktop" ||
    fail "the desktop entry does not start lumora"

# Moved, and started from a directory without any data: it finds its own.
mv "$tmp/prefix" "$tmp/moved"
mkdir "$tmp/elsewhere"
cd "$tmp/elsewhere" || fail "no directory to start in"
printf '0 key 13\n1000 click 30 30\n2000 click 128 450\n' >script.txt
"$tmp/moved/bin/lumora" --headless --script script.txt --log log.txt >out.txt 2>err.txt
status=$?
[ "$status" = 90 ] || fail "the moved install ended with status $status: $(cat err.txt)"
grep -q 'voice start' log.txt || fail "the moved install played no voice (data not found?)"
grep -q 'Sound Blaster not detected' out.txt && fail "the moved install found no voice driver"
"$tmp/moved/bin/lumora-pictures" check "$tmp/moved/share/lumora/KENO.DAT" >/dev/null ||
    fail "the installed KENO.DAT does not pass the installed check"
[ -z "$(ls -A "$tmp/elsewhere" | grep -v -e script.txt -e log.txt -e out.txt -e err.txt)" ] ||
    fail "the game left files behind: $(ls "$tmp/elsewhere")"
echo "PASS: installed, moved and played"
