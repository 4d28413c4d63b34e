#!/usr/bin/env bash
# The cost of one full present in a real window under Xvfb, with SDL's software renderer.
# Usage: bench/window/present.sh [BUILD_DIR]   (default: build)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
. "$here/../../tests/window/xvfb.sh"
require_x_tools

tmp=$(mktemp -d)
trap 'kill "$xvfb_pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$tmp"' EXIT
start_xvfb "$tmp"

SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy "$build/bench/window/window_present_bench" \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
