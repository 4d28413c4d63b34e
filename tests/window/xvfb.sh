# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2034  # the variables it sets are the tests'
# A private X server for the window tests and benchmarks, and the set-up and waiting they share;
# source it. A test calls start_window_test; a benchmark, which keeps its own files, start_xvfb.
# The server picks a free display itself and writes its number, so parallel runs never collide.

# wait_for SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds, for at most SECONDS.
# COMMAND is run anew at every try: a condition must be a command (a function), never a value
# worked out once before the wait.
wait_for() {
    local tries=$(($1 * 10))
    shift
    for _ in $(seq "$tries"); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# Exits 77 (the tests' "skipped") with a message when a tool is missing.
require_x_tools() {
    for tool in Xvfb "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIP: $tool is not installed (Debian packages xvfb and xdotool); the window tests need it"
            exit 77
        fi
    done
}

# start_xvfb DIR: the server's log and display number go in DIR. Sets DISPLAY and xvfb_pid; stop
# it with: kill "$xvfb_pid".
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$1/display" 2>"$1/xvfb.log" &
    xvfb_pid=$!
    if ! wait_for 30 test -s "$1/display"; then
        echo "Xvfb did not start:"
        cat "$1/xvfb.log"
        return 1
    fi
    DISPLAY=:$(head -n 1 "$1/display")
    export DISPLAY
    unset WAYLAND_DISPLAY SDL_VIDEODRIVER
}

# ---- A window test ------------------------------------------------------------------------------

# start_window_test: a temporary directory `tmp` and an X server of the test's own. However the
# test ends, the program it runs in the background (its process id in `program_pid`, which the
# test empties once it has waited for it) and the server are stopped and tmp is removed, or
# kept with KEEP=1 (its path is printed).
start_window_test() {
    tmp=$(mktemp -d)
    program_pid=
    xvfb_pid=
    trap end_window_test EXIT
    start_xvfb "$tmp" || exit 1
}

end_window_test() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    if [ -n "${KEEP:-}" ]; then
        echo "KEEP: the test's files are in $tmp"
    else
        rm -rf "$tmp"
    fi
}

# fail MESSAGE: says what failed and counts it in `failures`; the test goes on. (A test that
# stops at its first failure defines a fail of its own.)
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# await_window SECONDS: waits for the window of the program in program_pid to be shown; the
# window of one that has just ended may still be there. Sets `window`, its WIDTH and HEIGHT, the
# whole `scale` of the 640 x 480 picture in it and the picture's offsets `left` and `top` in the
# window, and puts the pointer in it, where keys go. Status 1 when no window came.
await_window() {
    wait_for "$1" program_window >/dev/null || return 1
    window=$(program_window)
    eval "$(xdotool getwindowgeometry --shell "$window")"  # WIDTH HEIGHT
    scale=$((WIDTH / 640))
    left=$(((WIDTH - 640 * scale) / 2))
    top=$(((HEIGHT - 480 * scale) / 2))
    xdotool mousemove --window "$window" 10 10
}
program_window() {
    xdotool search --all --onlyvisible --pid "$program_pid" --name '^Lumora$' | head -n 1 | grep .
}

# at X Y [MORE XDOTOOL COMMANDS]: the pointer to X Y of the 640 x 480 picture in the window.
at() {
    xdotool mousemove --window "$window" $((left + $1 * scale + scale / 2)) \
        $((top + $2 * scale + scale / 2)) "${@:3}"
}
# click X Y: a left click there.
click() { at "$1" "$2" click 1; }

# await_exit SECONDS: waits for the program in program_pid to end and empties program_pid. Sets
# `status` to its exit status, or to "timeout" when it had not ended in SECONDS (it is killed).
await_exit() {
    if wait_for "$1" program_ended; then
        wait "$program_pid"
        status=$?
    else
        kill -KILL "$program_pid" 2>/dev/null
        wait "$program_pid" 2>/dev/null
        status=timeout
    fi
    program_pid=
}
program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }
