#!/usr/bin/env bash
# Sets up, builds and runs every test (differential tests against CPython included), then builds
# with clang and runs the tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
# OV_SKIP_SANITIZE=1 leaves the second pass out.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --test
jobs=$(nproc)
# The CPython-side oracles (mpmath included) are installed above: a test must not skip for them.
export OV_REQUIRE_ORACLES=1

# The benchmarks are built (never run here) so that they keep compiling.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DOV_BUILD_TESTS=ON -DOV_BUILD_BENCHMARKS=ON
cmake --build build --parallel "$jobs"
ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 600

if [[ "${OV_SKIP_SANITIZE:-0}" != 1 ]]; then
  # Built with clang 19 (the first pass is g++): the whole tree, benchmarks too, builds warning-free
  # with both compilers.
  CC=clang-19 CXX=clang++-19 cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOV_SANITIZE=ON \
    -DOV_BUILD_TESTS=ON -DOV_BUILD_BENCHMARKS=ON
  cmake --build build-sanitize --parallel "$jobs"
  export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
  # The differential tests run too: their runtime side (the probe and the generated cases) is
  # the widest input the runtime sees. The window test adds nothing here but time.
  ctest --test-dir build-sanitize --output-on-failure --parallel "$jobs" --timeout 900 -LE 'window'
fi
