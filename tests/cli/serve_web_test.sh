#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/serve-web reads its command line as the programs do: --help and -h on standard output
# with status 0; a missing or bad port, or an unknown option, in one line on the error stream
# with status 2; a folder without a page is refused, one with a page served at the printed
# address.
#   serve_web_test.sh SERVE_WEB
# Exits 77 (skipped) without Node.
set -u
serve_web=$1
command -v node >/dev/null || { echo "SKIP: node is not installed"; exit 77; }
tmp=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

for help in --help -h; do
    "$serve_web" "$help" >out.txt 2>err.txt
    status=$?
    [ "$status" = 0 ] && [ ! -s err.txt ] && head -n 1 out.txt | grep -q '^Usage: serve-web ' ||
        fail "serve-web $help: status $status: $(cat out.txt err.txt)"
done
awk 'length($0) > 79' out.txt | grep -q . && fail "serve-web --help is wider than 79 columns"

# ARGS|LINE: one line, exactly, status 2.
mkdir site
: >site/index.html
while IFS='|' read -r args line; do
    # shellcheck disable=SC2086  # the arguments are words
    "$serve_web" $args >out.txt 2>err.txt
    status=$?
    [ "$status" = 2 ] && [ ! -s out.txt ] && [ "$(cat err.txt)" = "serve-web: $line" ] ||
        fail "serve-web $args: status $status, said: $(cat out.txt err.txt)"
done <<'CASES'
site --port|option '--port' needs a port number; use [--port N] [DIR]
--port x site|--port 'x' is not a port number; give one from 1 to 65535, or 0 for any
--port=65536 site|--port '65536' is not a port number; give one from 1 to 65535, or 0 for any
--port= site|--port '' is not a port number; give one from 1 to 65535, or 0 for any
--bogus site|unknown option '--bogus'; use [--port N] [DIR]
empty|empty holds no index.html; build the web version first (scripts/build-web)
CASES

# A free port, the page served at the address it prints.
echo 'a page' >site/index.html
"$serve_web" --port=0 site >out.txt 2>err.txt &
server=$!
for _ in $(seq 100); do
    grep -q 'http://' out.txt && break
    sleep 0.1
done
address=$(grep -o 'http://127.0.0.1:[0-9]*/' out.txt)
if [ -z "$address" ]; then
    fail "serve-web printed no address: $(cat out.txt err.txt)"
else
    page=$(node -e 'fetch(process.argv[1]).then((r) => r.text()).then((t) => process.stdout.write(t))' \
        "$address")
    [ "$page" = 'a page' ] || fail "serve-web at $address gave '$page'"
fi

[ "$failures" = 0 ] || exit 1
echo "PASS: serve-web's command line"
