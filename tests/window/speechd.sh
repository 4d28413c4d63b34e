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
    if ! wait_for 20 test -S "$dir/pulse/socket"; then
        echo "PulseAudio did not start:"
        cat "$dir/pulse/log"
        return 1
    fi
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
    if ! wait_for 20 test -S "$dir/speechd.sock"; then
        echo "Speech Dispatcher did not start:"
        cat "$dir/speechd.out"
        return 1
    fi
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

# told [CLIENT]: what the dispatcher was told, a message a line in the order it came: the name
# of the connection that said it (the part of its client name after the program's, "lumora:")
# and the text, a tab between. With CLIENT, only that connection's texts.
told() {
    awk -v only="${1:-}" '
        match($0, /speechd: +[0-9]+:DATA:\|/) {
            s = substr($0, RSTART, RLENGTH); sub(/speechd: +/, "", s); fd = s + 0
            if (match($0, /SET SELF CLIENT_NAME "[^"]*"/)) {
                n = substr($0, RSTART + 22, RLENGTH - 23); sub(/^[^:]*:[^:]*:/, "", n)
                name[fd] = n
            }
        }
        match($0, /Queueing message \|.*\| with priority [0-9]+$/) {
            text = substr($0, RSTART + 18); sub(/\| with priority [0-9]+$/, "", text)
            if (only == "") print name[fd] "\t" text
            else if (name[fd] == only) print text
        }' "$speechd_log"
}

# cancels_by CLIENT: how many times that connection cancelled what it had said.
cancels_by() {
    awk -v only="$1" '
        match($0, /speechd: +[0-9]+:DATA:\|/) {
            s = substr($0, RSTART, RLENGTH); sub(/speechd: +/, "", s); fd = s + 0
            if (match($0, /SET SELF CLIENT_NAME "[^"]*"/)) {
                n = substr($0, RSTART + 22, RLENGTH - 23); sub(/^[^:]*:[^:]*:/, "", n)
                name[fd] = n
            }
            if ($0 ~ /:DATA:\|CANCEL SELF/ && name[fd] == only) ++count
        }
        END { print count + 0 }' "$speechd_log"
}
