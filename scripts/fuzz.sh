#!/usr/bin/env bash
# Coverage-guided fuzz campaigns (outside CI): builds the libFuzzer targets with clang 19 under
# ASan and UBSan in build-fuzz/, then runs each target for SECONDS (default 600), at most JOBS
# (default 3) at a time, one core each, niced (the machine is shared). Inputs taking over a
# second are hangs (checked again on their own, below); any crash, leak, hang or sanitizer report
# fails the run. New inputs land in build-fuzz/corpus/NAME (seeded from fuzz/corpus/NAME),
# findings in build-fuzz/findings/NAME. Prints executions and coverage.
#
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/setup.sh --fuzz
seconds=${1:-600}
shift || true
jobs=${JOBS:-3}

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release -DOV_FUZZ=ON -DOV_BUILD_TESTS=OFF \
  -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 >/dev/null
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for f in fuzz/*_fuzz.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
cmake --build build-fuzz --parallel "$jobs" --target "${targets[@]}"

# Freed memory stays with the allocator: on this machine handing it back to the system (madvise)
# can stall a second, which the fuzzer would report as a hang of whatever input was running.
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:allocator_release_to_os_interval_ms=-1
export UBSAN_OPTIONS=print_stacktrace=1
# On a busy machine a niced fuzzer can be starved past a second by an input that is not slow, so a
# timeout is run again on its own (best of three): only one that stays over a second there is a
# hang. A starved one goes to findings/NAME/starved/ and the campaign resumes for its remaining time.
run_one() {
  local name=$1
  local dir="build-fuzz/findings/$name"
  mkdir -p "build-fuzz/corpus/$name" "$dir/starved"
  : >"$dir/log.txt"
  local end=$((SECONDS + seconds)) left unit ms
  while left=$((end - SECONDS)); (( left > 0 )); do
    if ( cd build-fuzz && nice "./fuzz/$name" "corpus/$name" "../fuzz/corpus/$name" \
        -max_total_time="$left" -timeout=1 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
        -artifact_prefix="findings/$name/" >>"findings/$name/log.txt" 2>&1 ); then
      return 0
    fi
    for unit in "$dir"/timeout-*; do
      [[ -f $unit ]] || continue
      ms=$( (cd build-fuzz && nice "./fuzz/$name" "../$unit" "../$unit" "../$unit" 2>&1) |
        sed -n 's/^Executed .* in \([0-9]*\) ms$/\1/p' | sort -n | head -1) || true
      if [[ -n $ms ]] && (( ms < 1000 )); then
        echo "starved, $ms ms on its own: $(basename "$unit")" >>"$dir/log.txt"
        mv "$unit" "$dir/starved/"
      fi
    done
    [[ -z $(find "$dir" -maxdepth 1 -type f ! -name log.txt) ]] || return 1
  done
}
status=0
running=0
for name in "${targets[@]}"; do
  run_one "$name" &
  running=$((running + 1))
  if (( running >= jobs )); then
    wait -n || status=1
    running=$((running - 1))
  fi
done
while (( running > 0 )); do
  wait -n || status=1
  running=$((running - 1))
done

printf '%-22s %14s %8s %8s %8s %s\n' target executions cov ft findings starved
for name in "${targets[@]}"; do
  dir="build-fuzz/findings/$name"
  log="$dir/log.txt"
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | awk '{n += $2} END {print n + 0}' || true)
  last=$(grep -E '^#[0-9]+' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' <<<"$last" | grep -o '[0-9]*' || echo '?')
  ft=$(grep -o 'ft: [0-9]*' <<<"$last" | grep -o '[0-9]*' || echo '?')
  found=$(find "$dir" -maxdepth 1 -type f ! -name log.txt | wc -l)
  starved=$(find "$dir/starved" -type f | wc -l)
  printf '%-22s %14s %8s %8s %8s %s\n' "$name" "$execs" "$cov" "$ft" "$found" "$starved"
  (( found == 0 )) || status=1
done
exit $status
