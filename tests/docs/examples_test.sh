#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's headless example runs as written (its shell block, from the top of a tree whose
# build/game/ is this build's) and ends as the README says, its shot the picture
# tests/docs/after.png; docs/shots.txt, run as its first lines say, makes the README's pictures
# docs/title.png and docs/playing.png as they are.
#   examples_test.sh SOURCE_DIR GAME_DIR
set -u
source_dir=$1 game_dir=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# same SHOT PICTURE: the shot is the picture, byte for byte.
same() {
    if [ ! -f "$1" ]; then
        fail "the run made no $(basename "$1")"
    elif ! cmp -s "$1" "$2"; then
        fail "$(basename "$1") differs from ${2#"$source_dir"/}; if the game's screen changed on" \
            "purpose, copy the new shot $1 over it (KEEP=1 keeps it)"
    fi
}
[ "${KEEP:-}" = 1 ] && trap 'echo "kept $tmp"' EXIT

mkdir -p "$tmp/tree/build" "$tmp/tree/docs"
ln -s "$game_dir" "$tmp/tree/build/game"
cd "$tmp/tree" || exit 1

# The shell block that writes a script with a here-document.
awk '/^```sh$/ { block = ""; inside = 1; next }
     /^```$/ { if (inside && block ~ /<<.SCRIPT/) printf "%s", block; inside = 0; next }
     inside { block = block $0 "\n" }' "$source_dir/README.md" >example.sh
grep -q -- '--headless --script game.txt' example.sh ||
    fail "the README has no headless example that writes game.txt: $(cat example.sh)"
bash -e example.sh >out.txt 2>err.txt
status=$?
[ "$status" = 90 ] || fail "the README's example ended with status $status, not 90: $(cat err.txt)"
same after.png "$source_dir/tests/docs/after.png"
# It played a game: three picks, a coin and the draw's twenty numbers, each with its sound.
voices=$(grep -c 'voice start' game.log)
[ "$voices" -ge 25 ] || fail "the README's example played $voices voices, not a whole game"

cp "$source_dir/docs/shots.txt" docs/
command=$(sed -n 's/^#   //p' docs/shots.txt | head -n 1)
[[ "$command" == "build/game/lumora --headless --script docs/shots.txt "* ]] ||
    fail "docs/shots.txt does not say how to run it: '$command'"
eval "$command" >out.txt 2>err.txt
status=$?
[ "$status" = 90 ] || fail "docs/shots.txt ended with status $status: $(cat err.txt)"
for picture in title playing; do
    same "docs/$picture.png" "$source_dir/docs/$picture.png"
done

[ "$failures" = 0 ] || exit 1
echo "PASS: the README's example and its pictures' script give what it shows"
