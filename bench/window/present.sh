#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The cost of one full present in a real window under Xvfb, by the path the game takes: the
# picture scaled straight into the window's surface, or the renderer SDL_RENDER_DRIVER names
# (e.g. opengl, software).
# Usage: bench/window/present.sh [BUILD_DIR]   (default: build)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
. "$here/../../tests/window/xvfb.sh"
require_x_tools

tmp=$(mktemp -d)
trap 'kill "$xvfb_pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$tmp"' EXIT
start_xvfb "$tmp"

# Without vsync, so that the time is the work of a present and not the wait for a refresh.
SDL_RENDER_VSYNC=0 SDL_AUDIODRIVER=dummy "$build/bench/window/window_present_bench" \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
