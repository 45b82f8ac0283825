#!/usr/bin/env bash
# Fuzzes every parser of outside input with libFuzzer (clang-14, AddressSanitizer and
# UndefinedBehaviorSanitizer) and prints, per harness: executions, coverage (edges and features
# as libFuzzer counts them), corpus size and crashes. The seed corpora in tests/fuzz/corpus stay
# untouched; new inputs go to build/fuzz/runs/work/<name>. A crash leaves its input in
# build/fuzz/runs/crashes/<name>: add it to the seed corpus as a regression case once mended.
#
#     tools/fuzz.sh [runs per harness, default 1000000] [harness names...]
set -uo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-1000000}
shift || true
BUILD=build/fuzz
RUNS_DIR=$BUILD/runs

cmake -G Ninja -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DQB_FUZZ=ON -DQB_WERROR=OFF -DQB_BENCHMARKS=OFF >/dev/null || exit 1
# Harnesses are named <name>_fuzz.cpp or fuzz_<name>.cpp; their corpora are corpus/<name>.
mapfile -t harnesses < <(cd tests/fuzz && ls *_fuzz.cpp fuzz_*.cpp 2>/dev/null | sed 's/\.cpp$//')
corpus_of() { local n=${1%_fuzz}; echo "${n#fuzz_}"; }
if [ $# -gt 0 ]; then
  wanted=("$@")
  picked=()
  for h in "${harnesses[@]}"; do
    for w in "${wanted[@]}"; do [ "$(corpus_of "$h")" = "$w" ] && picked+=("$h"); done
  done
  harnesses=("${picked[@]}")
fi
nice ninja -C "$BUILD" -j "${QB_JOBS:-2}" "${harnesses[@]}" >/dev/null || exit 1

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
status=0
printf '%-14s %12s %8s %8s %8s %8s %8s\n' harness executions seconds cov ft corpus crashes
for h in "${harnesses[@]}"; do
  n=$(corpus_of "$h")
  work="$RUNS_DIR/work/$n"
  crashes="$RUNS_DIR/crashes/$n"
  mkdir -p "$work" "$crashes"
  log="$RUNS_DIR/$n.log"
  start=$(date +%s)
  "$BUILD/tests/$h" -runs="$RUNS" -max_len=4096 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$crashes/" "$work" "tests/fuzz/corpus/$n" >"$log" 2>&1
  seconds=$(($(date +%s) - start))
  execs=$(grep -E '^stat::number_of_executed_units:' "$log" | awk '{print $2}')
  last=$(grep -E '#[0-9]+.*cov: ' "$log" | tail -1)
  cov=$(sed -E 's/.*cov: ([0-9]+).*/\1/' <<<"$last")
  ft=$(sed -E 's/.* ft: ([0-9]+).*/\1/' <<<"$last")
  corpus=$(ls "$work" | wc -l)
  found=$(ls "$crashes" | wc -l)
  printf '%-14s %12s %8s %8s %8s %8s %8s\n' "$n" "${execs:-?}" "$seconds" "${cov:-?}" "${ft:-?}" \
    "$corpus" "$found"
  [ "$found" -eq 0 ] && [ -n "$execs" ] || status=1
done
exit $status
