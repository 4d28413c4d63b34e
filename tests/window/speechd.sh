# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2034  # the variables it sets are the caller's
# A private Speech Dispatcher for the window's speech tests and benchmarks: its own configuration,
# socket, log and cache in a folder of the caller's, the dummy output module, which plays into a
# PulseAudio null sink of its own; source it after xvfb.sh. What the dispatcher was told is read
# back from its log.

# Exits 77 (the tests' "skipped") when the dispatcher or PulseAudio is missing.
require_speechd() {
    for tool in speech-dispatcher pulseaudio; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIP: $tool is not installed (Debian packages speech-dispatcher, pulseaudio); the speech tests need it"
            exit 77
        fi
    done
}

# await_socket WHAT SOCKET LOG: waits for the server WHAT to make SOCKET; status 1, with its LOG
# shown, when it never does.
await_socket() {
    wait_for 20 test -S "$2" && return 0
    echo "$1 did not start:"
    cat "$3"
    return 1
}

# start_speechd DIR: starts both in DIR (made), sets SPEECHD_ADDRESS for the programs started
# after it, and speechd_pid and pulse_pid; stop_speechd stops them. Status 1, with their logs
# shown, when either did not start.
start_speechd() {
    local dir=$1
    mkdir -p "$dir/pulse" "$dir/conf" "$dir/log"
    HOME=$dir/pulse XDG_RUNTIME_DIR=$dir/pulse pulseaudio --daemonize=no --exit-idle-time=-1 -n \
        --use-pid-file=no --disable-shm=yes --load="module-null-sink sink_name=speech" \
        --load="module-native-protocol-unix socket=$dir/pulse/socket auth-anonymous=1" \
        >"$dir/pulse/log" 2>&1 &
    pulse_pid=$!
    await_socket PulseAudio "$dir/pulse/socket" "$dir/pulse/log" || return 1
    # Level 5 logs every line a client sends.
    cat >"$dir/conf/speechd.conf" <<EOF
LogLevel 5
AudioOutputMethod "pulse"
AddModule "dummy" "sd_dummy" ""
DefaultModule dummy
EOF
    PULSE_SERVER=unix:$dir/pulse/socket HOME=$dir XDG_CACHE_HOME=$dir/cache \
        XDG_CONFIG_HOME=$dir/config XDG_RUNTIME_DIR=$dir speech-dispatcher --run-single \
        --timeout 0 --config-dir "$dir/conf" --log-dir "$dir/log" --communication-method \
        unix_socket --socket-path "$dir/speechd.sock" --pid-file "$dir/speechd.pid" \
        >"$dir/speechd.out" 2>&1 &
    speechd_pid=$!
    await_socket "Speech Dispatcher" "$dir/speechd.sock" "$dir/speechd.out" || return 1
    SPEECHD_ADDRESS=unix_socket:$dir/speechd.sock
    export SPEECHD_ADDRESS
    speechd_log=$dir/log/speech-dispatcher.log
}

# stop_speechd: both end; a dispatcher that does not within five seconds (one whose output
# module hangs) is killed.
stop_speechd() {
    local pid
    for pid in ${speechd_pid:-} ${pulse_pid:-}; do
        kill "$pid" 2>/dev/null
        wait_for 5 eval "! kill -0 $pid 2>/dev/null" || kill -KILL "$pid" 2>/dev/null
    done
    speechd_pid='' pulse_pid=''
}

# speechd_events: what the clients did, a line each in the order the dispatcher read it: the
# name of the connection (the part of its client name after the program's, "lumora:"), a tab,
# and "say TEXT" or "cancel".
speechd_events() {
    awk '
        match($0, /speechd: +[0-9]+:DATA:\|/) {
            s = substr($0, RSTART, RLENGTH); sub(/speechd: +/, "", s); fd = s + 0
            if (match($0, /SET SELF CLIENT_NAME "[^"]*"/)) {
                n = substr($0, RSTART + 22, RLENGTH - 23); sub(/^[^:]*:[^:]*:/, "", n)
                name[fd] = n
            }
            if ($0 ~ /:DATA:\|CANCEL SELF/) print name[fd] "\tcancel"
        }
        match($0, /Queueing message \|.*\| with priority [0-9]+$/) {
            text = substr($0, RSTART + 18); sub(/\| with priority [0-9]+$/, "", text)
            print name[fd] "\tsay " text
        }' "$speechd_log"
}

# told [CLIENT]: what the dispatcher was told, a message a line in the order it came: the
# connection that said it and the text, a tab between; with CLIENT, that connection's texts.
told() {
    speechd_events | awk -F '\t' -v only="${1:-}" 'sub(/^say /, "", $2) {
        if (only == "") print $1 "\t" $2
        else if ($1 == only) print $2 }'
}

# cancels_by CLIENT: how many times that connection cancelled what it had said.
cancels_by() {
    speechd_events | grep -c "^$1	cancel\$"
}
