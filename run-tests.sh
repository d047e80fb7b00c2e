#!/usr/bin/env bash
# Sets up the machine, builds and runs every test. `--sanitize` uses the ASan+UBSan build instead.
set -euo pipefail
cd "$(dirname "$0")"
preset=default
[ "${1:-}" = "--sanitize" ] && preset=asan
./setup/install-deps.sh
jobs=$(nproc)
cmake --preset "$preset"
cmake --build --preset "$preset" -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --preset "$preset" -j "$jobs"
