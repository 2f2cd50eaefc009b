#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")"
./tools/deps.sh
./tools/build.sh release
exec ./build/release/sniper "$@"
