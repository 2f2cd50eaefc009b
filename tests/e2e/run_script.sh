#!/bin/sh
# Runs one automation script with the real program, headless, in a data folder of its own.
# Usage: run_script.sh SNIPER SCRIPT
dir=$(mktemp -d "${TMPDIR:-/tmp}/sniper-e2e.XXXXXX") || exit 1
trap 'rm -rf "$dir"' EXIT
"$1" --headless --data-dir "$dir" --script "$2"
