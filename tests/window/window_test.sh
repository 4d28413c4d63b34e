#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The SDL back end in a real X window: a private Xvfb, the window probe, xdotool as the person.
# Usage: window_test.sh PROBE WINDOW_CLOSE PNG_CHECK MIN_SIZE PICTURE_CHECK
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -u
set -m  # background jobs keep SIGINT, so that Ctrl+C can be sent to the probe

probe=$1 close_window=$2 png_check=$3 min_size=$4 picture_check=$5

# shellcheck source-path=SCRIPTDIR source=xvfb.sh
. "$(dirname "$0")/xvfb.sh"
require_x_tools xdotool xprop

start_window_test
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$tmp/audio.raw

# Starts the probe with the given environment assignments; waits for its window.
start_probe() {
    : >"$tmp/out"
    : >"$tmp/err"
    env "$@" "$probe" >"$tmp/out" 2>"$tmp/err" &
    program_pid=$!
    if ! wait_for 10 grep -q '^ready' "$tmp/out" || ! await_window 10; then
        echo "FAIL: the probe's window did not appear"
        cat "$tmp/err"
        exit 1
    fi
}

# The lines the probe printed that start with $1, e.g. "press" or "key".
lines() {
    grep "^$1 " "$tmp/out" | sed "s/^$1 //"
}

# Conditions for wait_for. presses_at_least N: the probe has reported N presses.
presses_at_least() {
    [ "$(lines press | wc -l)" -ge "$1" ]
}
# title_is TITLE: the window's title; title_starts TEXT: the title begins with TEXT.
title_is() {
    [ "$(xdotool getwindowname "$window")" = "$1" ]
}
title_starts() {
    [[ $(xdotool getwindowname "$window") == "$1"* ]]
}
# key_count_at_least N: the probe has reported N keys.
key_count_at_least() {
    [ "$(lines key | wc -l)" -ge "$1" ]
}

# ---- One run: window, mouse, keyboard, screenshot, closing it ----------------------------------

# The desktop names the pictures folder in user-dirs.dirs; it wins over ~/Pictures and the
# variable.
mkdir -p "$tmp/home/Pictures" "$tmp/home/.config" "$tmp/pictures" "$tmp/variable"
echo 'XDG_PICTURES_DIR="$HOME/../pictures"' >"$tmp/home/.config/user-dirs.dirs"
start_probe HOME="$tmp/home" XDG_PICTURES_DIR="$tmp/variable"

grep -qx 'ready mouse yes' "$tmp/out" || fail "the mouse driver reports no mouse: $(head -n 1 "$tmp/out")"

# The largest whole scale that fits 1920 x 1080 with room for a title bar is 2.
scale=2
[ "$WIDTH" = $((640 * scale)) ] && [ "$HEIGHT" = $((480 * scale)) ] ||
    fail "window is ${WIDTH}x$HEIGHT, expected $((640 * scale))x$((480 * scale))"
# The window manager is asked to keep it at 640 x 480 or more (there is none under Xvfb to do
# it, so the request itself is checked).
[ "$("$min_size" "$window")" = "640 480" ] ||
    fail "the window's minimum size is '$("$min_size" "$window")', expected '640 480'"

# The window carries the game's own 64 x 64 icon: balls, with what lies behind showing at its
# corner; in its middle, the red ball's white.
icon=$(xprop -id "$window" -notype 32c _NET_WM_ICON | sed 's/^_NET_WM_ICON = //; s/, /\n/g')
[ "$(sed -n 1,2p <<<"$icon" | tr '\n' ' ')" = "64 64 " ] && [ "$(wc -l <<<"$icon")" = $((2 + 64 * 64)) ] ||
    fail "the window has no 64 x 64 icon: $(head -c 80 <<<"$icon")"
[ "$(sed -n 3p <<<"$icon")" = 0 ] && [ "$(sed -n $((3 + 40 * 64 + 24))p <<<"$icon")" = $((0xFFFFFFFF)) ] ||
    fail "the window's icon is not the game's: its corner is $(sed -n 3p <<<"$icon"), its middle $(sed -n $((3 + 40 * 64 + 24))p <<<"$icon")"

# Clicks at window positions reach the driver in 640 x 480 pixels: X Y BUTTON (xdotool 1 left,
# 2 middle, 3 right) and the press the driver reports: BUTTON X Y (0 left, 1 right, 2 middle).
clicks=(
    "0 0 1|0 0 0"
    "201 101 1|0 100 50"
    "1279 959 3|1 639 479"
    "640 480 2|2 320 240"
    "3 957 1|0 1 478"
)
# A first click, waited for, makes sure the window takes input before the measured ones (a
# window can be visible to xdotool a moment before it is ready for the pointer).
for _ in $(seq 20); do
    xdotool mousemove --window "$window" 640 480 click 1
    wait_for 1 presses_at_least 1 && break
done
[ "$(lines press | wc -l)" -ge 1 ] || fail "no click reached the window"
warmup=$(lines press | wc -l)
expected_presses=
for c in "${clicks[@]}"; do
    read -r x y b <<<"${c%%|*}"
    xdotool mousemove --window "$window" "$x" "$y" click "$b"
    expected_presses+="${c##*|}"$'\n'
done
wait_for 10 presses_at_least $((warmup + ${#clicks[@]}))
[ "$(lines press | tail -n +$((warmup + 1)))"$'\n' = "$expected_presses" ] ||
    fail "presses: expected"$'\n'"$expected_presses"$'got\n'"$(lines press | tail -n +$((warmup + 1)))"

# The picture fills the window at its whole scale.
"$picture_check" "$window" "$scale" "$left" "$top" || fail "the picture is not where it belongs"

# Keys typed into the window arrive as getch codes. Shift alone, Alt+Enter and F11 (fullscreen;
# without a window manager the X server keeps the window as it is, so only their not reaching
# the game is checked) and F12 (screenshot) give nothing; the final z shows everything before it
# has arrived.
xdotool key --delay 20 a shift+a Return Escape BackSpace Tab ctrl+c shift+Tab F1 F10 \
    Up Home Delete KP_Enter Shift_L alt+Return alt+Return F11 F11 F12 z
expected_keys="97 65 13 27 8 9 3 0:15 0:59 0:68 0:72 0:71 0:83 13 122"
wait_for 10 grep -qx 'key 122' "$tmp/out"
[ "$(lines key | tr '\n' ' ')" = "$expected_keys " ] ||
    fail "keys: expected $expected_keys, got $(lines key | tr '\n' ' ')"

# F12 wrote the picture as shown, in the pictures folder, and said where, on the error stream
# and for a few seconds in the window's title.
wait_for 10 grep -q 'screenshot saved to' "$tmp/err"
shot=$(ls "$tmp/home/../pictures"/lumora-*.png 2>/dev/null | head -n 1)
if [ -z "$shot" ]; then
    fail "no screenshot in the folder user-dirs.dirs names; stderr: $(cat "$tmp/err")"
else
    [[ $(basename "$shot") =~ ^lumora-[0-9]{8}-[0-9]{6}\.png$ ]] || fail "screenshot name $(basename "$shot")"
    grep -qx "lumora: screenshot saved to $shot" "$tmp/err" || fail "no line naming $shot: $(cat "$tmp/err")"
    wait_for 10 title_is "Lumora - screenshot saved to $shot" ||
        fail "the title says '$(xdotool getwindowname "$window")' after F12"
    "$png_check" "$shot" || fail "the screenshot is not the picture shown"
fi
wait_for 10 title_is Lumora || fail "the title still says '$(xdotool getwindowname "$window")'"

# With no window manager nothing can make the window fullscreen: F11 and back leave the picture
# where it was, whole (SDL alone would take the window for the desktop's size and draw off its
# middle).
xdotool key F11
wait_for 10 grep -q 'no window manager to make the window fullscreen' "$tmp/err" ||
    fail "F11 with no window manager said nothing: $(cat "$tmp/err")"
"$picture_check" "$window" "$scale" "$left" "$top" || fail "F11 with no window manager moved the picture"
keys_before=$(lines key | wc -l)
xdotool key F11 z
wait_for 10 key_count_at_least $((keys_before + 1)) || fail "the key after F11 did not arrive"
"$picture_check" "$window" "$scale" "$left" "$top" || fail "F11 twice with no window manager moved the picture"

# The note in the title goes after a few seconds also while the program waits for a key as the
# title screen does, with no input at all coming (the wait must wake for it).
xdotool key w
wait_for 10 grep -qx 'waiting for a key' "$tmp/out" || fail "the probe did not start waiting for a key"
xdotool key F12
wait_for 10 title_starts "Lumora - screenshot saved to" ||
    fail "the title says '$(xdotool getwindowname "$window")' after F12"
wait_for 15 title_is Lumora ||
    fail "the title still says '$(xdotool getwindowname "$window")' 15 s after F12, waiting for a key"
xdotool key y
wait_for 10 grep -qx 'key 121' "$tmp/out" || fail "the key that ends the wait did not arrive"

# More F12s within the same second keep the earlier pictures: of three in a row, two at least
# come within one second.
pictures() {
    find "$tmp/pictures" -name 'lumora-*.png' | wc -l
}
pictures_at_least() {
    [ "$(pictures)" -ge "$1" ]
}
pictures_before=$(pictures)
xdotool key F12 F12 F12
wait_for 10 pictures_at_least $((pictures_before + 3)) ||
    fail "three screenshots in a row made no three pictures: $(ls "$tmp/pictures" | tr '\n' ' ');" \
        "$(grep screenshot "$tmp/err" | tail -n 3)"

# A 100 ms tone reaches the sound device lasting 100 ms of samples: never less (the pause is
# deadline-based and the tone is placed by its time stamps); the bound above only catches a tone
# that goes on (a busy machine may wake the pause late).
xdotool key t
wait_for 10 grep -qx 'tone done' "$tmp/out" || fail "the tone did not end"

# The window's close button ends the program with status 0.
"$close_window" "$window"
await_exit 10
[ "$status" = 0 ] || fail "closing the window: status $status, expected 0"

# Frames from the first to the last sample that is not silence.
span=$(od -An -v -t d2 -w2 "$tmp/audio.raw" |
    awk '$1 != 0 { if (first == "") first = NR; last = NR } END { print (first == "" ? 0 : last - first + 1) }')
[ "$span" -ge 4790 ] && [ "$span" -le 12000 ] ||
    fail "the 100 ms tone took $span frames of the sound device's stream, expected 4800"

# ---- A window destroyed by another program ------------------------------------------------------

# xdotool's windowclose destroys the window itself: the program takes it as the window's closing
# and ends with status 0, with no error from the X server.
start_probe
xdotool windowclose "$window"
await_exit 10
[ "$status" = 0 ] || fail "a window destroyed from outside: status $status, expected 0; stderr: $(cat "$tmp/err")"
! grep -q 'X Error' "$tmp/err" || fail "a window destroyed from outside: $(cat "$tmp/err")"

# ---- Ctrl+C, screenshots in $HOME when there is no pictures directory, no sound device -------

# ALSA with a device it does not know complains on the error stream; only our line shows.
no_sound=(SDL_AUDIODRIVER=alsa AUDIODEV=lumora-no-such-device)
mkdir -p "$tmp/bare"
start_probe HOME="$tmp/bare" XDG_PICTURES_DIR="$tmp/missing" "${no_sound[@]}"
[ "$(wc -l <"$tmp/err")" = 1 ] && grep -q '^lumora: no audio device (.*); playing silently$' "$tmp/err" ||
    fail "no sound device: expected one line saying so, got: $(cat "$tmp/err")"
xdotool key F12
wait_for 10 grep -q 'screenshot saved to' "$tmp/err"
ls "$tmp/bare"/lumora-*.png >/dev/null 2>&1 || fail "no screenshot in \$HOME: $(cat "$tmp/err")"
kill -INT "$program_pid"
await_exit 10
[ "$status" = 0 ] || fail "Ctrl+C: status $status, expected 0"

# ---- No display ---------------------------------------------------------------------------------

# Nor a sound device: the window is opened first, and the one line is about it.
env -u DISPLAY "${no_sound[@]}" "$probe" >"$tmp/out" 2>"$tmp/err"
status=$?
[ "$status" = 5 ] || fail "no display: status $status, expected 5"
[ "$(wc -l <"$tmp/err")" = 1 ] && grep -q '^lumora: cannot open the game window: .*--headless\.$' "$tmp/err" ||
    fail "no display: expected one line saying what to do, got: $(cat "$tmp/err")"

if [ "$failures" -gt 0 ]; then
    echo "$failures window checks failed"
    exit 1
fi
echo "all window checks passed"
