#!/usr/bin/env bash
# Sets up the machine, builds the game and opens it in a window. Extra arguments go to the program
# (for example --size 1136x640 or --lang fr).
set -euo pipefail
cd "$(dirname "$0")"
./setup/install-deps.sh
cmake --preset default
cmake --build --preset default -j "$(nproc)"
exec ./build/default/brindlewerks "$@"
