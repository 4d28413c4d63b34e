#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# cmake --install of a build to a fresh prefix gives the program, its data, the tools, the
# desktop entry, the metadata and the icons where desktops look for them; moved to another place,
# the installed program still finds its data and plays a game headless from any directory.
#   install_test.sh BUILD BINDIR DATADIR
# BINDIR and DATADIR are the build's layout under the prefix: bin and share for the usual one,
# games and share/games for Debian's games layout.
set -u
build=$1 bindir=$2 datadir=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

cmake --install "$build" --prefix "$tmp/prefix" >"$tmp/install.log" 2>&1 ||
    fail "cmake --install failed: $(tail -n 3 "$tmp/install.log")"

id=org.lumora.Lumora
expected=("$bindir"/lumora "$bindir"/lumora-pictures "$bindir"/lumora-voc "$bindir"/lumora-voices
    share/applications/$id.desktop share/metainfo/$id.metainfo.xml
    share/doc/lumora/copyright share/doc/lumora/changelog.gz)
for f in KENO.DAT KNODATA1.DAT KNODATA2.DAT KNODATA3.DAT KNODATA4.DAT CT-VOICE.DRV; do
    expected+=("$datadir/lumora/$f")
done
for size in 32 48 64 128 256; do
    icon=share/icons/hicolor/${size}x$size/apps/$id.png
    expected+=("$icon")
    [ -e "$tmp/prefix/$icon" ] && { file "$tmp/prefix/$icon" | grep -q "PNG image data, $size x $size,"; } ||
        fail "the $size-pixel icon is not a $size x $size PNG: $(file "$tmp/prefix/$icon")"
done
for f in "${expected[@]}"; do
    [ -e "$tmp/prefix/$f" ] || fail "the install has no $f"
done
# Manual pages come with the programs, whichever they are.
extra=$(cd "$tmp/prefix" && find . -type f | sed 's|^\./||' | grep -v '^share/man/man[0-9]/' | sort |
    comm -23 - <(printf '%s\n' "${expected[@]}" | sort))
[ -z "$extra" ] || fail "the install has files nobody expects: $extra"

grep -qx 'Exec=lumora' "$tmp/prefix/share/applications/$id.desktop" ||
    fail "the desktop entry does not start lumora"
grep -qx "Icon=$id" "$tmp/prefix/share/applications/$id.desktop" ||
    fail "the desktop entry does not name the installed icons"
if command -v desktop-file-validate >/dev/null; then
    out=$(desktop-file-validate "$tmp/prefix/share/applications/$id.desktop" 2>&1)
    [ -z "$out" ] || fail "desktop-file-validate: $out"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$tmp/prefix/share/metainfo/$id.metainfo.xml" >"$tmp/as.log" 2>&1 ||
        fail "appstreamcli validate: $(cat "$tmp/as.log")"
fi
# What a software centre gets from the install, composed by this system's AppStream, still names
# the developer and the game's categories.
if [ -x /usr/libexec/appstreamcli-compose ]; then
    mkdir -p "$tmp/compose/tree"
    ln -s "$tmp/prefix" "$tmp/compose/tree/usr"
    appstreamcli compose --no-net --origin lumora --prefix=/usr --result-root="$tmp/compose/out" \
        "$tmp/compose/tree/" >"$tmp/compose.log" 2>&1 || fail "appstreamcli compose: $(cat "$tmp/compose.log")"
    catalog=$(zcat "$tmp/compose/out/usr/share/swcatalog/xml/lumora.xml.gz")
    for line in '<developer_name>The Lumora developers</developer_name>' '<category>ArcadeGame</category>'; do
        grep -qF "$line" <<<"$catalog" || fail "the composed metadata lacks $line: $catalog"
    done
    rm -r "$tmp/compose"
fi
# Built with no homepage, bug tracker or contact given, the install names none.
if ! grep -Eq '^LUMORA_(HOMEPAGE|BUGTRACKER|UPSTREAM_CONTACT):STRING=.' "$build/CMakeCache.txt"; then
    ! grep -q '<url' "$tmp/prefix/share/metainfo/$id.metainfo.xml" ||
        fail "the metadata names a web page nobody gave"
    ! grep -q '^Upstream-Contact' "$tmp/prefix/share/doc/lumora/copyright" ||
        fail "the copyright file names a contact nobody gave"
fi

# Moved, and started from a directory without any data: it finds its own.
mv "$tmp/prefix" "$tmp/moved"
mkdir "$tmp/elsewhere"
cd "$tmp/elsewhere" || fail "no directory to start in"
printf '0 key 13\n1000 click 30 30\n2000 click 128 450\n' >script.txt
"$tmp/moved/$bindir/lumora" --headless --script script.txt --log log.txt >out.txt 2>err.txt
status=$?
[ "$status" = 90 ] || fail "the moved install ended with status $status: $(cat err.txt)"
grep -q 'voice start' log.txt || fail "the moved install played no voice (data not found?)"
grep -q 'Sound Blaster not detected' out.txt && fail "the moved install found no voice driver"
"$tmp/moved/$bindir/lumora-pictures" check "$tmp/moved/$datadir/lumora/KENO.DAT" >/dev/null ||
    fail "the installed KENO.DAT does not pass the installed check"
[ -z "$(ls -A "$tmp/elsewhere" | grep -v -e script.txt -e log.txt -e out.txt -e err.txt)" ] ||
    fail "the game left files behind: $(ls "$tmp/elsewhere")"
echo "PASS: installed in $bindir and $datadir, moved and played"
