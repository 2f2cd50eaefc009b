#!/bin/sh
# Runs one automation script with the real program, headless, in a data folder of its own.
# The seed is pinned so that the spread of every shot, and so each script's outcome, repeats.
# Usage: run_script.sh SNIPER SCRIPT
dir=$(mktemp -d "${TMPDIR:-/tmp}/sniper-e2e.XXXXXX") || exit 1
trap 'rm -rf "$dir"' EXIT
"$1" --headless --data-dir "$dir" --seed 1 --script "$2"
