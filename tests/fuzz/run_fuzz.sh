#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang (AddressSanitizer and UndefinedBehaviorSanitizer on)
# into build/fuzz and replays each seed corpus; with a number of seconds, also fuzzes that long
# from the seeds (new finds go to build/fuzz/<name>_found, never into the repository).
#
#     tests/fuzz/run_fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-0}
out=build/fuzz
mkdir -p "$out"
qt=$(pkg-config --cflags --libs Qt6Core)
flags=(-std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
  -Iapp)

build() { # name, sources...
  local name=$1; shift
  # shellcheck disable=SC2086
  clang++-14 "${flags[@]}" "$@" $qt -o "$out/$name"
}
build appcast_fuzz tests/fuzz/appcast_fuzz.cpp app/platform/appcast.cpp app/platform/semver.cpp

status=0
for name in appcast; do
  corpus=tests/fuzz/corpus/$name
  echo "replaying $(ls "$corpus" | wc -l) seeds of $name"
  "$out/${name}_fuzz" -runs=0 "$corpus" 2>"$out/$name.log" || { cat "$out/$name.log"; status=1; }
  if [ "$seconds" -gt 0 ]; then
    mkdir -p "$out/${name}_found"
    "$out/${name}_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=5 \
      "$out/${name}_found" "$corpus" 2>"$out/$name.fuzz.log" || { tail -50 "$out/$name.fuzz.log"; status=1; }
    grep -E '^#[0-9]+.*DONE' "$out/$name.fuzz.log" || true
  fi
done
exit $status
