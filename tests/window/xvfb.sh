# SPDX-License-Identifier: MIT
# A private X server for the window tests and benchmarks, and the waiting they share; source it,
# then call start_xvfb.
# It picks a free display itself and writes its number, so parallel runs never collide.
# Sets DISPLAY and xvfb_pid; stop it with: kill "$xvfb_pid".

# wait_for SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds, for at most SECONDS.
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

# start_xvfb DIR: the server's log and display number go in DIR.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$1/display" 2>"$1/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        if [ -s "$1/display" ]; then
            export DISPLAY=:$(head -n 1 "$1/display")
            unset WAYLAND_DISPLAY SDL_VIDEODRIVER
            return 0
        fi
        sleep 0.1
    done
    echo "Xvfb did not start:"
    cat "$1/xvfb.log"
    return 1
}
