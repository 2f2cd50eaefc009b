#!/bin/sh
# Runs one automation script with the real program, headless, in a data folder of its own.
# The seed is pinned so that the spread of every shot, and so each script's outcome, repeats.
# Usage: run_script.sh SNIPER SCRIPT [MORE PROGRAM FLAGS, such as --dt 0.0085]
dir=$(mktemp -d "${TMPDIR:-/tmp}/sniper-e2e.XXXXXX") || exit 1
trap 'rm -rf "$dir"' EXIT
sniper=$1
script=$2
shift 2
"$sniper" --headless --data-dir "$dir" --seed 1 --script "$script" "$@"
