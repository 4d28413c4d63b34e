#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Record and replay: whole games played in a real window under Xvfb with xdotool and recorded
# (--record), then replayed headless (--headless --replay): every F12 screenshot the window took
# must be the replay's shot of the same name, byte for byte, and the replay must end as the
# recording says. Presses land in the middle of pauses and draws, as a person's do. A damaged
# recording must make the replay say where it went differently; the window replays at its pace,
# and its viewer may stop it early.
#   record_replay.sh LUMORA WINDOW_CLOSE XVFB_HELPER
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -u
lumora=$(realpath "$1") close_window=$2
# shellcheck source-path=SCRIPTDIR source=../window/xvfb.sh
. "$3"
require_x_tools xdotool

data=$(dirname "$lumora")
start_window_test
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$tmp/disk.raw

# Starts the game in a window with its screenshots in shots-NAME; sets window and scale.
start_game() {  # NAME ARGS...
    local name=$1
    shift
    mkdir -p "$tmp/shots-$name"
    XDG_PICTURES_DIR=$tmp/shots-$name "$lumora" --data "$data" "$@" >"$tmp/$name.out" \
        2>"$tmp/$name.err" &
    program_pid=$!
    await_window 20 || {
        fail "$name: the game's window did not appear: $(cat "$tmp/$name.err")"
        return 1
    }
}

# Starts the game in a window recording NAME.rec, and waits until it takes input: the pointer's
# move into the window is in the recording once the title waits for a key. The presses that
# follow come at a person's pace; where a busy machine makes them land in the game, the replay
# must land them all the same.
record_game() {  # NAME
    start_game "$1" --record "$tmp/$1.rec" || return 1
    wait_for 20 grep -q ' move ' "$tmp/$1.rec" || {
        fail "$1: the game took no input: $(cat "$tmp/$1.err")"
        return 1
    }
}

files_more_than() {  # DIR N: more than N files in DIR (counted anew at every call)
    [ "$(ls "$1" | wc -l)" -gt "$2" ]
}

shot() {  # F12, then waits until the file is there
    local dir=$1 before
    before=$(ls "$dir" | wc -l)
    xdotool key F12
    wait_for 20 files_more_than "$dir" "$before" || fail "F12 wrote no screenshot"
}

# The game ends by itself (the quit button) or is closed; waits for it and checks its status.
ended() {  # NAME [SECONDS]
    await_exit "${2:-30}"
    if [ "$status" = timeout ]; then
        fail "$1: the game did not end"
    elif [ "$status" != 0 ]; then
        fail "$1: the game ended with status $status: $(cat "$tmp/$1.err")"
    fi
}

# Replays the recording NAME.rec headless in replay-NAME/, with its log in replay-NAME.log, and
# compares the shots with the window's screenshots in shots-SHOTS (by default NAME); the replay
# must end with status 0.
replay() {  # NAME [SHOTS]
    local name=$1 shots_of=${2:-$1}
    mkdir -p "$tmp/replay-$name"
    (cd "$tmp/replay-$name" && "$lumora" --headless --data "$data" --replay "$tmp/$name.rec" \
        --log "$tmp/replay-$name.log" >/dev/null 2>"$tmp/replay-$name.err")
    local status=$?
    [ "$status" = 0 ] || fail "$name: the replay ended with status $status: $(cat "$tmp/replay-$name.err")"
    local shots=0
    for png in "$tmp/shots-$shots_of"/*.png; do
        shots=$((shots + 1))
        cmp -s "$png" "$tmp/replay-$name/$(basename "$png")" ||
            fail "$name: the replay's $(basename "$png") is not the window's"
    done
    [ "$shots" -ge 3 ] || fail "$name: only $shots screenshots in the window"
}

# 1. A whole game with the sound card, ended with the quit button: picks (one of them given back,
# the second click of a pair landing in the first one's pause), two coins, a click on a number
# during the draw (taken when the draw is over), the pointer moving through pauses, screenshots
# on the title, before PLAY, mid-draw and after.
record_game card && {
    shot "$tmp/shots-card"
    xdotool key Return
    sleep 0.5
    click 30 30; click 116 110
    sleep 0.4
    click 200 200; sleep 0.1; click 200 200
    sleep 0.5
    click 284 280
    sleep 0.5
    click 128 450; sleep 0.1; click 128 450
    sleep 0.5
    for x in 100 200 300 400; do at "$x" 300; done
    shot "$tmp/shots-card"
    click 28 450
    sleep 2
    click 370 110; at 500 200
    shot "$tmp/shots-card"
    sleep 16
    shot "$tmp/shots-card"
    click 428 450
    ended card
    replay card
}

# 2. The PC speaker alone (no voice driver), the window closed in the middle of the draw.
# SOUND pointing where no driver is makes the game use the speaker.
export SOUND=$tmp/none
record_game speaker && {
    xdotool key Return
    sleep 0.5
    click 30 30; click 116 110
    sleep 0.5
    click 208 450
    sleep 0.5
    shot "$tmp/shots-speaker"
    click 28 450
    sleep 1.5
    shot "$tmp/shots-speaker"
    sleep 1
    shot "$tmp/shots-speaker"
    "$close_window" "$window"
    ended speaker
    grep -q ' close # screen ' "$tmp/speaker.rec" || fail "speaker: the recording has no close"
    replay speaker
}
unset SOUND

# 3. A whole game by the board's keys alone, ended with Q twice: a number typed and picked, the
# cursor moved on and picking there, Down to the buttons' row and a coin pressed there, C, P;
# screenshots before PLAY, mid-draw and after. The keys move the driver's pointer; the desktop's
# follows it without a motion of its own, so the recording holds no move after the title, and the
# keys alone, headless (the recording without its moves), play the very same game: every screen
# check, the end, the log and the shots.
record_game keys && {
    # The pointer's last move before the keys is in the recording: any later one came of them.
    at 600 300
    wait_for 20 grep -q ' move 600 300$' "$tmp/keys.rec" || fail "keys: the pointer's move is not recorded"
    xdotool key Return
    sleep 1
    xdotool key 2 3 Return
    sleep 0.7
    xdotool key Right space
    sleep 0.7
    xdotool key Down Down Down Down Down Down Return
    sleep 0.7
    xdotool key c
    sleep 0.7
    shot "$tmp/shots-keys"
    xdotool key p
    sleep 1.5
    shot "$tmp/shots-keys"
    sleep 14
    shot "$tmp/shots-keys"
    xdotool key q q
    ended keys
    awk '/ key 13 / { title = 1 } title && / move / { found = 1 } END { exit !found }' \
        "$tmp/keys.rec" && fail "keys: the pointer's following the keys came back as a move: $(grep ' move ' "$tmp/keys.rec")"
    replay keys
    grep -v ' move ' "$tmp/keys.rec" >"$tmp/keys-alone.rec"
    replay keys-alone keys
    cmp -s "$tmp/replay-keys.log" "$tmp/replay-keys-alone.log" ||
        fail "keys: the keys alone headless logged another game than the window's"
}

# 4. A recording whose screen check at a press was changed, one whose end was moved, and one whose
# sounds before a press were changed: the replay says where it went differently, and ends with
# status 6.
if [ -s "$tmp/card.rec" ]; then
    awk '/ down / && !done { sub(/screen [0-9a-f]+/, "screen 0123456789abcdef"); done = 1 } { print }' \
        "$tmp/card.rec" >"$tmp/changed.rec"
    line=$(grep -n 'screen 0123456789abcdef' "$tmp/changed.rec" | cut -d: -f1)
    (cd "$tmp" && "$lumora" --headless --data "$data" --replay changed.rec >/dev/null 2>changed.err)
    status=$?
    [ "$status" = 6 ] || fail "a changed screen check: status $status"
    grep -q "went differently from the recording 'changed.rec' at line $line " "$tmp/changed.err" ||
        fail "a changed screen check: $(cat "$tmp/changed.err")"
    sed -E 's/^# end ([0-9]+)/# end 9\1/' "$tmp/card.rec" >"$tmp/late.rec"
    (cd "$tmp" && "$lumora" --headless --data "$data" --replay late.rec >/dev/null 2>late.err)
    status=$?
    [ "$status" = 6 ] || fail "a moved end: status $status"
    grep -q "at its end: the game ended at" "$tmp/late.err" || fail "a moved end: $(cat "$tmp/late.err")"
fi
if [ -s "$tmp/speaker.rec" ]; then
    awk '/^# sounds / && !done { $3 = $3 + 1; done = 1 } { print }' "$tmp/speaker.rec" >"$tmp/sounds.rec"
    line=$(($(grep -n '^# sounds ' "$tmp/sounds.rec" | head -n 1 | cut -d: -f1) + 1))
    (cd "$tmp" && SOUND=$tmp/none "$lumora" --headless --data "$data" --replay sounds.rec \
        >/dev/null 2>sounds.err)
    status=$?
    [ "$status" = 6 ] || fail "changed sounds: status $status"
    grep -q "from the recording 'sounds.rec' at line $line (.*): the sounds are not the ones recorded" \
        "$tmp/sounds.err" || fail "changed sounds: $(cat "$tmp/sounds.err")"
fi

# 5. The window plays the speaker game and the keyed game back at its own pace, with the
# recordings' screens and sounds. The speaker game was closed: the replay says when it is over,
# and closing the window then ends it. The keyed one ended with Q twice, and so does its replay,
# with status 0.
for name in speaker keys; do
    [ -s "$tmp/$name.rec" ] || continue
    if [ "$name" = speaker ]; then export SOUND=$tmp/none; else unset SOUND; fi
    start_game "watch-$name" --replay "$tmp/$name.rec" && {
        if [ "$name" = speaker ]; then
            wait_for 30 grep -q "the replay is over, as recorded" "$tmp/watch-$name.err" ||
                fail "watching $name: the window did not come to the recording's end: $(cat "$tmp/watch-$name.err")"
            "$close_window" "$window"
        fi
        ended "watch-$name" 60
    }
done
unset SOUND

# 6. Its viewer stops a window's replay long before its end, by closing the window or by a
# signal: the replay says where it was ended and ends with status 0, not as one that went
# differently.
if [ -s "$tmp/card.rec" ]; then
    recorded_end=$(tail -n 1 "$tmp/card.rec" | cut -d ' ' -f 3)
    for stop in close TERM; do
        start_game "stop-$stop" --replay "$tmp/card.rec" || continue
        if [ "$stop" = close ]; then "$close_window" "$window"; else kill -s "$stop" "$program_pid"; fi
        ended "stop-$stop"
        grep -Eq "^lumora: the replay of '.*card.rec' was ended at [0-9]+ ms by its viewer, before the recording's end at $recorded_end ms\$" \
            "$tmp/stop-$stop.err" || fail "stopped by $stop: $(cat "$tmp/stop-$stop.err")"
    done
fi

[ "$failures" = 0 ] || exit 1
echo "PASS: games recorded in the window replay headless to the same screens, and in the window"
