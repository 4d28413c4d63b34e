#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The tree follows the REUSE conventions: every file's copyright and licence are known, from its
# own header or from .reuse/dep5, and every licence named has its text in LICENSES/.
#   reuse_test.sh SOURCE_DIR
# Exits 77 (skipped) without the reuse tool, or outside a git checkout (where it could not tell
# the sources from the build folders).
source=$1
if ! command -v reuse >/dev/null; then
    echo "SKIP: reuse is not installed (Debian package reuse)"
    exit 77
fi
if ! git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "SKIP: $source is not a git checkout"
    exit 77
fi
out=$(reuse --root "$source" lint 2>&1) || {
    echo "$out"
    echo "FAIL: the tree does not follow the REUSE conventions (above)"
    exit 1
}
echo "PASS: every file's copyright and licence are known"
