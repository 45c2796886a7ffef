#!/usr/bin/env bash
# Sets up, builds and starts the program; arguments are passed on (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$(nproc)" --target tavrel
exec build/desktop/tavrel "$@"
