#!/usr/bin/env bash
# Builds the tests with ThreadSanitizer (build dir build-tsan) and runs the threaded ones under a
# virtual X server: the detached workers, the compute and figure workers and the results channel,
# the self-test's threads, the shared question index's first build, and the per-thread runtime
# state. A change to the workers can be checked with this one command. Reports that start inside
# uninstrumented system libraries are suppressed by scripts/tsan.supp (each with its reason); any
# other report fails. The contracts (assert) are checked in this build.
# Not part of CI (it takes several minutes).
#
#   bash scripts/tsan.sh            (OV_TSAN_JOBS sets the build parallelism, default 6)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${OV_TSAN_JOBS:-6}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOV_TSAN=ON -DOV_BUILD_TESTS=ON \
  -DOV_BUILD_BENCHMARKS=OFF "${launcher[@]}"
cmake --build build-tsan --parallel "$jobs"

# The tests that start threads, by suite (CTest names are Suite.Test).
threaded=(
  'Workers\.' 'Compute\.' 'Results\.' 'WithPage\.' 'CreateApp\.' 'SearchBeforeIndex\.' 'PageFrames\.' 'Rasterize\.'
  'Program\.SelftestWithoutADisplay'
  'QuestionIndexCache\.' 'SearchShipped\.ThreadsShareOneIndexAndAgree'
  'Arith\.StepBudgetIsPerThread' 'MpfConstants\.PerThreadCacheIsReleasedWithTheThread'
  'RegexCompile\.CachedPerThread' 'ModuleConsts\.BuiltOncePerThreadAndShared' 'Model\.RegistersAndLoadsOnce'
)
pattern=$(IFS='|'; echo "^(${threaded[*]})")

export TSAN_OPTIONS="suppressions=$PWD/scripts/tsan.supp halt_on_error=1 exitcode=66 second_deadlock_stack=1"
run=(ctest --test-dir build-tsan --output-on-failure --parallel "$jobs" --timeout 1800 -R "$pattern")
start=$(date +%s)
if command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1600x1000x24" "${run[@]}"
else
  echo "xvfb-run is not installed: the tests that need a display skip themselves" >&2
  "${run[@]}"
fi
echo "ThreadSanitizer run: $(( $(date +%s) - start )) s"
