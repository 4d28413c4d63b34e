#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the probe program through the real boot and headless runner: run_probe.sh PROBE CASE.
set -uo pipefail
probe=$1
case=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAIL ($case): $*" >&2; exit 1; }

# run ARGS...: runs the probe, leaves its status in $status and its error stream in err.txt.
run() {
    "$probe" "$@" >out.txt 2>err.txt
    status=$?
}

expect_one_line() {  # expect_one_line STATUS PATTERN: status and a single matching error line
    [ "$status" -eq "$1" ] || fail "status $status, wanted $1; stderr: $(cat err.txt)"
    [ "$(wc -l <err.txt)" -eq 1 ] || fail "wanted one error line, got: $(cat err.txt)"
    grep -Eq -- "$2" err.txt || fail "error line '$(cat err.txt)' does not match '$2'"
}

png_size() {  # the width and height from a PNG's header
    od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}'
}

case "$case" in
end)
    printf '0 key 100\n2000 key 116\n3000 wait\n' >s.txt
    run --headless --script s.txt --log log.txt
    [ "$status" -eq 90 ] || fail "status $status, wanted 90"
    [ "$(tail -n1 log.txt)" = "3000 end" ] || fail "log ends with '$(tail -n1 log.txt)'"
    ! grep -q exit log.txt || fail "the end of the script logged an exit: $(cat log.txt)"
    [ ! -s err.txt ] || fail "unexpected error output: $(cat err.txt)"
    ;;
no-script)
    run --headless --log log.txt
    [ "$status" -eq 90 ] || fail "status $status, wanted 90"
    [ "$(cat log.txt)" = "0 end" ] || fail "log is '$(cat log.txt)'"
    ;;
shots)
    mkdir data shots
    printf '100 move 320 240\n100 shot shots/a.png\n100 dump shots/a.raw\n200 key 98\n300 shot shots/dark.png\n' >s.txt
    run --headless --script s.txt --data data
    [ "$status" -eq 90 ] || fail "status $status, wanted 90; $(cat err.txt)"
    [ "$(stat -c %s shots/a.raw)" -eq 307200 ] || fail "dump size $(stat -c %s shots/a.raw)"
    [ "$(png_size shots/a.png)" = "640 480" ] || fail "shot size $(png_size shots/a.png)"
    [ "$(png_size shots/dark.png)" = "640 480" ] || fail "dark shot missing"
    # Row 0 of the pattern: 16 stripes 40 pixels wide, colour index x / 40.
    [ "$(od -An -tu1 -j40 -N1 shots/a.raw | tr -d ' ')" = 1 ] || fail "dump pixel (40,0)"
    [ "$(od -An -tu1 -j639 -N1 shots/a.raw | tr -d ' ')" = 15 ] || fail "dump pixel (639,0)"
    # A blacked-out screen compresses far better than the stripes with a pointer.
    [ "$(stat -c %s shots/dark.png)" -lt "$(stat -c %s shots/a.png)" ] || fail "blackout not in the shot"
    ;;
shot-unwritable)
    # Each says so, the run goes on (the good shot is taken) and ends with the status of a lost
    # file; nothing half-written is left where a whole file was expected.
    printf '100 shot missing/a.png\n200 dump missing/a.raw\n300 dump /dev/full\n400 shot good.png\n' >s.txt
    run --headless --script s.txt --log log.txt
    [ "$status" -eq 7 ] || fail "status $status, wanted 7"
    [ "$(grep -c "cannot write" err.txt)" -eq 3 ] || fail "wanted three error lines: $(cat err.txt)"
    grep -q "s.txt:1: cannot write '.*missing/a.png'" err.txt || fail "$(cat err.txt)"
    grep -q "s.txt:3: cannot write '/dev/full': No space left on device" err.txt || fail "$(cat err.txt)"
    [ -s good.png ] || fail "the good shot is missing"
    [ "$(tail -n1 log.txt)" = "400 end" ] || fail "log ends with '$(tail -n1 log.txt)'"
    [ "$(ls | grep -c 'good.png.')" -eq 0 ] || fail "a temporary is left: $(ls)"
    ;;
outputs-full)
    # A log or a capture that cannot be written: one line, and the status of a lost file.
    printf '0 key 116\n100 wait\n' >s.txt
    run --headless --script s.txt --log /dev/full
    expect_one_line 7 "^lumora: cannot write the log '/dev/full': No space left on device; "
    run --headless --script s.txt --audio /dev/full
    expect_one_line 7 "^lumora: cannot write the audio capture '/dev/full': No space left on device; "
    ;;
interrupted)
    # Ctrl+C, SIGTERM, SIGHUP or SIGPIPE in the middle of a long captured run ends it as closing
    # the window does: status 0, no temporary file, the log's exit line at the moment the capture
    # got to, and a capture whose header tells its every sample.
    set -m  # background jobs keep SIGINT
    printf '0 key 100\n36000000 wait\n' >s.txt
    for signal in INT TERM HUP PIPE; do
        rm -f a.wav* log.txt
        "$probe" --headless --script s.txt --log log.txt --audio a.wav >out.txt 2>err.txt &
        pid=$!
        for _ in $(seq 200); do
            [ -n "$(find . -name 'a.wav.*' -size +1M)" ] && break
            sleep 0.05
        done
        kill -"$signal" "$pid"
        wait "$pid"
        status=$?
        [ "$status" -eq 0 ] || fail "SIG$signal: status $status, wanted 0; $(cat err.txt)"
        [ ! -s err.txt ] || fail "SIG$signal: $(cat err.txt)"
        [ -z "$(ls a.wav.* 2>/dev/null)" ] || fail "SIG$signal: a temporary is left: $(ls)"
        grep -Eq '^[0-9]+ exit 0$' <(tail -n1 log.txt) || fail "SIG$signal: log ends with '$(tail -n1 log.txt)'"
        size=$(stat -c %s a.wav)
        data=$(od -An -tu4 -j40 -N4 a.wav | tr -d ' ')
        riff=$(od -An -tu4 -j4 -N4 a.wav | tr -d ' ')
        [ "$data" -eq $((size - 44)) ] && [ "$riff" -eq $((size - 8)) ] ||
            fail "SIG$signal: header says $riff and $data bytes for a file of $size"
        [ "$data" -gt 0 ] || fail "SIG$signal: the capture is empty"
        # 16-bit mono at 48000 Hz: the capture lasts as long as the log says the run did.
        ms=$((data / 2 / 48))
        [ "$(tail -n1 log.txt)" = "$ms exit 0" ] ||
            fail "SIG$signal: the log ends with '$(tail -n1 log.txt)', the capture holds $ms ms"
    done
    # A signal the run was started with ignored stays ignored, as nohup wants it for SIGHUP; the
    # others are taken (the kernel's masks of the running process say so: bit N - 1 for signal N).
    rm -f a.wav* log.txt
    (trap '' HUP && exec "$probe" --headless --script s.txt --audio a.wav >out.txt 2>err.txt) &
    pid=$!
    for _ in $(seq 200); do
        [ -n "$(find . -name 'a.wav.*')" ] && break
        sleep 0.05
    done
    caught=$(awk '/^SigCgt:/ { print $2 }' "/proc/$pid/status")
    ignored=$(awk '/^SigIgn:/ { print $2 }' "/proc/$pid/status")
    kill -TERM "$pid"
    wait "$pid"
    status=$?
    [ $((0x$ignored & 1)) = 1 ] && [ $((0x$caught & 1)) = 0 ] ||
        fail "SIGHUP ignored at the start: now caught ($caught) or not ignored ($ignored)"
    [ $((0x$caught & 0x5002)) = $((0x5002)) ] || fail "SIGINT, SIGPIPE or SIGTERM not caught: $caught"
    [ "$status" -eq 0 ] || fail "SIGTERM with SIGHUP ignored: status $status; $(cat err.txt)"
    ;;
log-out)
    # '--log -' is standard output; no file named '-'. A reader that goes away is a lost log:
    # one line, status 7, the capture still whole.
    printf '0 key 116\n100 key 116\n36000000 wait\n' >s.txt
    run --headless --script s.txt --log - --clock 0
    [ "$status" -eq 90 ] && [ "$(head -n 1 out.txt)" = "0 tone 440" ] && [ "$(tail -n 1 out.txt)" = "36000000 end" ] ||
        fail "--log -: status $status, standard output: $(cat out.txt)"
    [ ! -e ./- ] || fail "--log - made a file named '-'"
    # A tone every 100 ms for half an hour: the log is written on until its reader has gone.
    seq 0 100 1800000 | sed 's/$/ key 116/' >tones.txt
    for log in - /dev/stdout; do
        rm -f a.wav*
        "$probe" --headless --script tones.txt --log "$log" --audio a.wav 2>err.txt | head -n 1 >out.txt
        status=${PIPESTATUS[0]}
        expect_one_line 7 "^lumora: cannot write the log .*: Broken pipe; "
        [ "$(cat out.txt)" = "0 tone 440" ] || fail "--log $log | head: $(cat out.txt)"
        [ -z "$(ls a.wav.* 2>/dev/null)" ] && [ -s a.wav ] || fail "--log $log | head: the capture: $(ls)"
    done
    ;;
same)
    printf '0 key 100\n1500 move 600 400\n1500 shot a.png\n2000 key 116\n2100 key 100\n5000 shot b.png\n6000 key 97\n' >s.txt
    run --headless --script s.txt --log 1.log --clock 1000
    [ "$status" -eq 8 ] || fail "status $status, wanted 8"
    mv a.png a1.png; mv b.png b1.png
    run --headless --script s.txt --log 2.log --clock 1000
    [ "$status" -eq 8 ] || fail "status $status, wanted 8"
    cmp -s 1.log 2.log || fail "logs differ: $(diff 1.log 2.log)"
    cmp -s a.png a1.png && cmp -s b.png b1.png || fail "shots differ"
    [ "$(tail -n1 1.log)" = "6000 exit 8" ] || fail "log ends with '$(tail -n1 1.log)'"
    ;;
exit)
    printf '250 key 120\n' >s.txt
    run --headless --script s.txt --log log.txt
    [ "$status" -eq 7 ] || fail "status $status, wanted 7"
    [ "$(cat log.txt)" = "250 exit 7" ] || fail "log is '$(cat log.txt)'"
    ;;
bad-option)
    : >s.txt
    run --headless --frobnicate
    expect_one_line 2 "^lumora: unknown option '--frobnicate'; try 'lumora --help'$"
    run --headless --clock soon
    expect_one_line 2 "^lumora: --clock 'soon' is not a whole number of seconds from 0 up; try 'lumora --help'$"
    run --headless --script
    expect_one_line 2 "^lumora: option '--script' needs a script file; try 'lumora --help'$"
    run --script s.txt
    expect_one_line 2 "^lumora: --script works only with --headless; try 'lumora --help'$"
    run --headless extra
    expect_one_line 2 "^lumora: unexpected argument 'extra'; try 'lumora --help'$"
    run -x
    expect_one_line 2 "^lumora: unknown option '-x'; try 'lumora --help'$"
    run --headless --log=
    expect_one_line 2 "^lumora: option '--log' needs a log file; try 'lumora --help'$"
    run --headless --data "$work/none"
    expect_one_line 2 "^lumora: cannot enter the data directory '.*/none': No such file or directory; "
    run --headless --data s.txt --log log.txt
    expect_one_line 2 "^lumora: cannot enter the data directory 's.txt': Not a directory; "
    [ ! -e log.txt ] || fail "the log was created before the data directory was checked"
    run --headless --log "$work/none/log.txt"
    expect_one_line 2 "^lumora: cannot create the log '.*/none/log.txt': No such file or directory; "
    ;;
bad-script)
    printf '0 key 13\n# fine so far\n100 click 700 10\n' >s.txt
    run --headless --script s.txt --log log.txt
    expect_one_line 2 "^lumora: s.txt:3: x '700' is not on the screen; give x from 0 to 639$"
    [ ! -s log.txt ] || fail "the program ran: $(cat log.txt)"
    run --headless --script missing.txt
    expect_one_line 2 "^lumora: cannot read the script 'missing.txt': No such file or directory; "
    ;;
help)
    run --help
    [ "$status" -eq 0 ] && [ ! -s err.txt ] || fail "--help: status $status; stderr: $(cat err.txt)"
    for word in --headless --script --clock --no-mouse --log --audio --data --paytable --help \
                --version 'key N' 'key 0:N' 'move X Y' 'down X Y' 'up X Y' 'click X Y' \
                'shift 0|1' 'shot FILE.png' 'dump FILE' wait 'tone HZ' 'tone off' 'voice start' \
                'voice end' 'exit STATUS' 'T end' ' 0  ' ' 1  ' ' 2  ' ' 3  ' ' 4  ' ' 5  ' \
                'status 90'; do
        grep -qF -- "$word" out.txt || fail "--help does not mention '$word'"
    done
    awk 'length($0) > 79 { print; bad = 1 } END { exit bad }' out.txt >long.txt ||
        fail "--help has lines wider than 79 columns: $(cat long.txt)"
    # The player's part comes first, the headless runner's behind it.
    player=$(grep -n -- '--paytable ' out.txt | head -n 1 | cut -d: -f1)
    runner=$(grep -n -- '^  --headless ' out.txt | head -n 1 | cut -d: -f1)
    [ -n "$player" ] && [ -n "$runner" ] && [ "$player" -lt "$runner" ] ||
        fail "the headless runner's options come before the player's"
    mv out.txt help.txt
    run -h
    [ "$status" -eq 0 ] && cmp -s out.txt help.txt || fail "-h is not --help (status $status)"
    ;;
version)
    run --version
    [ "$status" -eq 0 ] && [ ! -s err.txt ] || fail "--version: status $status; stderr: $(cat err.txt)"
    head -n 1 out.txt | grep -Eqx 'lumora \(Lumora\) [0-9]+\.[0-9]+\.[0-9]+' ||
        fail "--version's first line is '$(head -n 1 out.txt)'"
    grep -q '^Copyright' out.txt && grep -q 'NO WARRANTY' out.txt || fail "--version: $(cat out.txt)"
    # The whole line is read first: a bad option after --version or --help is a bad command line.
    run --version --bogus
    expect_one_line 2 "^lumora: unknown option '--bogus'; try 'lumora --help'$"
    [ ! -s out.txt ] || fail "--version --bogus printed: $(cat out.txt)"
    run --help --headless=yes
    expect_one_line 2 "^lumora: option '--headless' takes no value; try 'lumora --help'$"
    run --version=2
    expect_one_line 2 "^lumora: option '--version' takes no value; "
    # After '--' nothing is an option.
    run --headless -- --version
    expect_one_line 2 "^lumora: unexpected argument '--version'; try 'lumora --help'$"
    run --headless --
    [ "$status" -eq 90 ] || fail "'--' alone: status $status; stderr: $(cat err.txt)"
    run --headless --log=log.txt
    [ "$status" -eq 90 ] && [ "$(cat log.txt)" = "0 end" ] || fail "--log=FILE: status $status"
    ;;
*) fail "no such case" ;;
esac
exit 0
