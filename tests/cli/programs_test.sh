#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every program of the project reads its command line alike: --help and -h on standard output
# with status 0, fitting 80 columns; --version in the GNU form with the build's version; a bad
# command line in one line on the error stream with status 2, even after --help or --version;
# '--' ends the options; standard output that cannot be written is a failure of its own. Built
# from a git checkout, --version's second line says what git says of it.
#   programs_test.sh VERSION SOURCE_DIR LUMORA PICTURES VOC VOICES ART
set -u
version=$1 source_dir=$2
lumora=$3 pictures=$4 voc=$5 voices=$6 art=$7
# (Empty where git cannot read the checkout, as the build then finds nothing either.)
git_line=
if [ -e "$source_dir/.git" ] && command -v git >/dev/null; then
    described=$(git -C "$source_dir" --no-optional-locks describe --always --dirty --abbrev=12 2>/dev/null)
    [ -n "$described" ] && git_line="Built from git $described"
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# run PROGRAM ARGS...: leaves the status in $status, the streams in out.txt and err.txt.
run() {
    "$@" >out.txt 2>err.txt
    status=$?
}

# bad_line PATTERN PROGRAM ARGS...: status 2, nothing on standard output, one matching line.
bad_line() {
    local pattern=$1
    shift
    run "$@"
    local name
    name=$(basename "$1")
    shift
    [ "$status" = 2 ] || fail "$name $*: status $status, expected 2"
    [ ! -s out.txt ] || fail "$name $*: wrote to standard output: $(head -n 3 out.txt)"
    [ "$(wc -l <err.txt)" = 1 ] && grep -Eq -- "^$name: $pattern; try '$name --help'\$" err.txt ||
        fail "$name $*: expected one line '$name: $pattern; try ...', got: $(cat err.txt)"
}

for program in "$lumora" "$pictures" "$voc" "$voices" "$art"; do
    name=$(basename "$program")

    run "$program" --help
    [ "$status" = 0 ] && [ -s out.txt ] && [ ! -s err.txt ] ||
        fail "$name --help: status $status, stderr: $(cat err.txt)"
    head -n 1 out.txt | grep -q "^Usage: $name " || fail "$name --help starts '$(head -n 1 out.txt)'"
    awk 'length($0) > 79' out.txt >wide.txt
    [ ! -s wide.txt ] || fail "$name --help is wider than 79 columns: $(cat wide.txt)"
    mv out.txt help.txt
    run "$program" -h
    [ "$status" = 0 ] && cmp -s out.txt help.txt || fail "$name -h differs from --help"

    run "$program" --version
    [ "$status" = 0 ] && [ ! -s err.txt ] || fail "$name --version: status $status"
    [ "$(head -n 1 out.txt)" = "$name (Lumora) $version" ] ||
        fail "$name --version's first line is '$(head -n 1 out.txt)', expected '$name (Lumora) $version'"
    grep -q '^Copyright (C) 2026 The Lumora developers$' out.txt &&
        grep -q '^There is NO WARRANTY' out.txt ||
        fail "$name --version lacks the copyright and warranty lines: $(cat out.txt)"
    if [ -n "$git_line" ]; then
        [ "$(sed -n 2p out.txt)" = "$git_line" ] ||
            fail "$name --version's second line is '$(sed -n 2p out.txt)', expected '$git_line'"
    else
        ! grep -q '^Built from git' out.txt || fail "$name --version names a commit outside git"
    fi

    bad_line "unknown option '--bogus'" "$program" --version --bogus
    bad_line "unknown option '--bogus'" "$program" --bogus --help
    bad_line "unknown option '-x'" "$program" -x
    bad_line "option '--help' takes no value" "$program" --help=all
done

# What each program needs besides; '--' makes an argument that looks like an option a file.
bad_line "unexpected argument 'KENO.DAT'" "$lumora" KENO.DAT
bad_line "no command" "$pictures"
bad_line "unknown command 'unzip'" "$pictures" unzip KENO.DAT dir
bad_line "unpack takes KENO.DAT and a folder" "$pictures" unpack KENO.DAT
bad_line "check takes KENO.DAT" "$pictures" check
bad_line "no command" "$voc"
bad_line "towav takes an input and an output file" "$voc" towav in.voc
bad_line "info takes one voice file" "$voc" info a.voc b.voc
bad_line "no folder to write the voices to" "$voices"
bad_line "option '--driver' needs a file to write" "$voices" --driver
bad_line "unexpected argument 'b'" "$voices" a b
bad_line "give the KENO.DAT, the icon folder and the icon sizes" "$art" KENO.DAT
bad_line "icon size 'big' is not a number of pixels from 16 to 1024" "$art" --maskable big KENO.DAT icons 64

# Output folders are made when missing; '--' ends the options; check says ok.
run "$voices" -- -voices/new
[ "$status" = 0 ] && [ -s -voices/new/KNODATA4.DAT ] || fail "lumora-voices -- DIR: status $status: $(cat err.txt)"
run "$art" KENO.DAT icons 64 32
[ "$status" = 0 ] || fail "lumora-art: status $status: $(cat err.txt)"
run "$art" --maskable 48 KENO.DAT icons 64 32
[ "$status" = 0 ] && [ -s icons/lumora-maskable-48.png ] || fail "lumora-art --maskable: status $status: $(cat err.txt)"
# An output that cannot be written is one line: which file, why, what to do.
mkdir -p blocked/window_icon.cpp
run "$art" KENO.DAT blocked 64 32
[ "$status" = 1 ] && [ "$(cat err.txt)" = "lumora-art: cannot write 'blocked/window_icon.cpp': Is a directory; check that the folder can be written and has room" ] ||
    fail "lumora-art into a blocked icon folder: status $status: $(cat err.txt)"
run "$pictures" unpack KENO.DAT pictures/of/it
[ "$status" = 0 ] && [ -s pictures/of/it/01-title.png ] || fail "unpack into a new folder: $(cat err.txt)"
run "$pictures" screens KENO.DAT screens/new
[ "$status" = 0 ] && [ -s screens/new/title.png ] || fail "screens into a new folder: $(cat err.txt)"
run "$pictures" check KENO.DAT
[ "$status" = 0 ] && [ "$(cat out.txt)" = "KENO.DAT: ok" ] || fail "check: status $status, said '$(cat out.txt)'"
# A file output's folders are made too, however deep.
run "$voc" towav -- -voices/new/KNODATA4.DAT deep/a/b/c.wav
[ "$status" = 0 ] && [ -s deep/a/b/c.wav ] || fail "towav into a new deep path: status $status: $(cat err.txt)"
run "$voc" tovoc deep/a/b/c.wav deep/d/e/f.voc
[ "$status" = 0 ] && [ -s deep/d/e/f.voc ] || fail "tovoc into a new deep path: status $status: $(cat err.txt)"
run "$pictures" pack pictures/of/it deep/q/KENO.DAT
[ "$status" = 0 ] && cmp -s deep/q/KENO.DAT KENO.DAT || fail "pack into a new deep path: status $status: $(cat err.txt)"
run "$voices" --driver deep/g/h/CT-VOICE.DRV
[ "$status" = 0 ] && [ -s deep/g/h/CT-VOICE.DRV ] || fail "--driver into a new deep path: status $status: $(cat err.txt)"

# An output is written whole or not at all: on a file system with no room for KNODATA4.DAT (a
# file size limit of 16 KiB stands in for a full disk) the one in place stays as it was, no cut
# one or temporary beside it, and one line says so.
cp -- -voices/new/KNODATA4.DAT whole.dat
(
    ulimit -f 16
    trap '' XFSZ
    exec "$voices" -- -voices/new
) >out.txt 2>err.txt
status=$?
[ "$status" = 1 ] && [ "$(wc -l <err.txt)" = 1 ] &&
    grep -q "^lumora-voices: cannot write '-voices/new/KNODATA4.DAT': File too large; " err.txt ||
    fail "lumora-voices on a full disk: status $status: $(cat err.txt)"
cmp -s -- -voices/new/KNODATA4.DAT whole.dat || fail "lumora-voices on a full disk cut KNODATA4.DAT"
[ "$(ls -- -voices/new | tr '\n' ' ')" = "KNODATA1.DAT KNODATA2.DAT KNODATA3.DAT KNODATA4.DAT " ] ||
    fail "lumora-voices on a full disk left: $(ls -- -voices/new)"

# Standard output that cannot take what a program prints is one line on the error stream, which
# says why, and status 8, in every program and for everything it prints; closed from the start,
# the same. A
# program that prints nothing has lost nothing.
unwritable_output() {  # PROGRAM ARGS...: standard output full, then closed
    local name out
    name=$(basename "$1")
    for out in /dev/full closed; do
        if [ "$out" = closed ]; then "$@" >&- 2>err.txt; else "$@" >"$out" 2>err.txt; fi
        status=$?
        [ "$status" = 8 ] || fail "$name ${*:2} >$out: status $status, expected 8"
        why=': No space left on device'
        [ "$out" = closed ] && why='(: Bad file descriptor)?'
        [ "$(wc -l <err.txt)" = 1 ] && grep -Eq "^$name: cannot write to standard output$why; " err.txt ||
            fail "$name ${*:2} >$out: expected one line saying so and why, got: $(cat err.txt)"
    done
}
for program in "$lumora" "$pictures" "$voc" "$voices" "$art"; do
    unwritable_output "$program" --help
    unwritable_output "$program" --version
done
unwritable_output "$lumora" --paytable
unwritable_output "$pictures" check KENO.DAT
unwritable_output "$voc" info -- -voices/new/KNODATA4.DAT
"$voices" closed-out >&- 2>err.txt
status=$?
[ "$status" = 0 ] && [ ! -s err.txt ] ||
    fail "lumora-voices DIR with standard output closed: status $status: $(cat err.txt)"

mv KENO.DAT ./--help
run "$pictures" check -- --help
[ "$status" = 0 ] && [ "$(cat out.txt)" = "--help: ok" ] || fail "check -- --help: status $status: $(cat out.txt)"
run "$voc" info -- -voices/new/KNODATA4.DAT
[ "$status" = 0 ] && grep -q '^-voices/new/KNODATA4.DAT: VOC ' out.txt || fail "lumora-voc info --: $(cat out.txt err.txt)"

if [ "$failures" -gt 0 ]; then
    echo "$failures command-line checks failed"
    exit 1
fi
echo "all command-line checks passed"
