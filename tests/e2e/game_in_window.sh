#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The whole game in a real window under Xvfb, played with xdotool as a person plays it, against
# the headless runner playing the same moves: the screens must be the same pixels and the sounds
# the same sounds.
#   game_in_window.sh LUMORA E2E_CHECK XVFB_HELPER
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -u
lumora=$1 check=$2
# shellcheck source-path=SCRIPTDIR source=../window/xvfb.sh
. "$3"
require_x_tools xdotool

data=$(dirname "$lumora")
start_window_test

# The first failure ends the test.
fail() {
    echo "FAIL: $*"
    [ -s "$tmp/err" ] && sed 's/^/  lumora: /' "$tmp/err"
    exit 1
}

mkdir -p "$tmp/shots"
# No user-dirs.dirs of the person running the test names another pictures folder.
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$tmp/disk.raw XDG_PICTURES_DIR=$tmp/shots \
    XDG_CONFIG_HOME=$tmp/config

# Picks 7 and 23, two coins: the moves of both runs, as 640 x 480 positions.
moves=("30 30" "116 110" "128 450" "128 450")

# Starts the game in a window and waits for it; sets window, scale and the letterbox offsets.
start_game() {
    "$lumora" --data "$data" --audio "$tmp/$1.wav" >"$tmp/out" 2>"$tmp/err" &
    program_pid=$!
    await_window 20 || fail "the game's window did not appear"
    [ "$scale" -ge 1 ] || fail "window is ${WIDTH}x$HEIGHT"
    # The title needs a moment to be shown.
    sleep 1
}

shots_more_than() {  # N: more than N pictures in the shots folder (counted anew at every call)
    [ "$(ls "$tmp/shots" | wc -l)" -gt "$1" ]
}

screenshot() {  # NAME: F12, then wait for the file, which appears whole
    local before
    before=$(ls "$tmp/shots" | wc -l)
    xdotool key F12
    wait_for 20 shots_more_than "$before" || fail "F12 wrote no screenshot"
    mv "$tmp/shots/$(ls -t "$tmp/shots" | head -n 1)" "$tmp/$1.png"
}

play_moves() {  # past the title, then the moves, a second apart as in the headless script
    xdotool key Return
    sleep 1
    for m in "${moves[@]}"; do
        click $m
        sleep 1
    done
}

quit_game() {
    click 428 450
    await_exit 10
    [ "$status" = 0 ] || fail "the quit button ended the game with status $status"
}

# The same moves headless: a script with the moves a second apart, a shot when they are done.
headless() {  # NAME EXTRA-LINES
    {
        echo "500 key 13"
        t=1000
        for m in "${moves[@]}"; do
            echo "$t click $m"
            t=$((t + 1000))
        done
        echo "$2"
        echo "60000 click 428 450"
    } >"$tmp/$1.txt"
    "$lumora" --headless --data "$data" --script "$tmp/$1.txt" --audio "$tmp/$1.wav" \
        >/dev/null 2>"$tmp/err"
    status=$?
    [ "$status" = 0 ] || fail "the headless game ended with status $status"
}

# shows_as NAME HEADLESS [X0 Y0 X1 Y1]...: F12 and the picture against the headless one, areas
# left out; true when the same. A busy machine may still be drawing: wait_for asks again.
shows_as() {
    screenshot "$1" && "$check" pictures "$tmp/$1.png" "$tmp/$2.png" "${@:3}" 2>"$tmp/differs"
}

# 1. The title, two picks and two coins: the screen with its pointer and every sound are the same.
headless headless-picks "5000 shot $tmp/headless-picks.png"
start_game window-picks
play_moves
wait_for 30 shows_as window-picks headless-picks ||
    fail "the window's screen is not the headless one after the picks: $(cat "$tmp/differs")"
quit_game
"$check" sounds "$tmp/window-picks.wav" "$tmp/headless-picks.wav" ||
    fail "the window did not sound what the headless run sounded"

# 2. A whole game: after the draw and its pause the board, prompts and readouts are the same,
# but for the credits (the draw follows the clock, so the win may differ).
headless headless-game "5000 click 28 450
25000 shot $tmp/headless-game.png"
start_game window-game
play_moves
click 28 450  # PLAY
wait_for 60 shows_as window-game headless-game 75 375 132 382 ||
    fail "the window's screen is not the headless one after a game: $(cat "$tmp/differs")"
quit_game

echo "PASS: the window showed and sounded what the headless runner did"
