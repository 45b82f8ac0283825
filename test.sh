#!/usr/bin/env bash
# Builds and runs the whole test suite:
#
#   ./test.sh           everything: the format check; one build with AddressSanitizer and
#                       UndefinedBehaviorSanitizer that runs every unit, fuzz-replay, package
#                       and end-to-end test; the Debian package (built beside the end-to-end
#                       tests) and its installed program; the
#                       Windows host under Wine; the whole Windows program under Wine where a Qt
#                       for Windows is cached (tools/build-qt-windows.sh).
#   ./test.sh --quick   for the edit-compile-test loop: the same build, the unit tests and the
#                       end-to-end tests labelled "core".
#
# It ends with each stage's wall time and the line "N passed, N failed". QB_JOBS sets the build's
# and the unit tests' parallel jobs (default: the cores); QB_E2E_JOBS the end-to-end tests', which
# mostly wait on the program and the X server (default: two per core, at most eight).
set -uo pipefail
cd "$(dirname "$0")"

quick=0
case "${1:-}" in
  "") ;;
  --quick) quick=1 ;;
  *) echo "usage: $0 [--quick]" >&2; exit 2 ;;
esac

JOBS=${QB_JOBS:-$(nproc)}
# Two per core, up to eight: the stage lasts as long as its longest test from about six jobs on,
# and thirty programs under the sanitizers at once only slow each other's window managers.
E2E_JOBS=${QB_E2E_JOBS:-$((JOBS * 2 < 8 ? JOBS * 2 : 8))}
BUILD=build/asan
status=0
passed=0
failed=0
stage_names=()
stage_seconds=()
stage_results=()
suite_began=$(date +%s)

# stage NAME COMMAND...: runs one stage, prints its heading and records its wall time and result.
stage() {
  local name=$1 began rc
  shift
  printf '\n== %s\n' "$name"
  began=$(date +%s)
  "$@"
  rc=$?
  stage_names+=("$name")
  stage_seconds+=($(($(date +%s) - began)))
  if [ "$rc" -eq 0 ]; then stage_results+=(ok); else stage_results+=(FAILED); status=1; fi
  return "$rc"
}

# Adds the figures of a log's closing line to the totals: ctest's "N tests failed out of M", or
# the plain "N passed, N failed" of the scripts.
count() {
  local line total fails
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of' "$1" | tail -1)
  if [ -n "$line" ]; then
    total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
    fails=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$line")
    passed=$((passed + total - fails))
    failed=$((failed + fails))
    return
  fi
  line=$(grep -E '^[0-9]+ passed, [0-9]+ failed' "$1" | tail -1)
  if [ -n "$line" ]; then
    passed=$((passed + $(cut -d' ' -f1 <<<"$line")))
    failed=$((failed + $(cut -d' ' -f3 <<<"$line")))
  fi
}

table() {
  printf '\n%-40s %8s  %s\n' "stage" "seconds" "result"
  local i
  for i in "${!stage_names[@]}"; do
    printf '%-40s %8d  %s\n' "${stage_names[$i]}" "${stage_seconds[$i]}" "${stage_results[$i]}"
  done
  printf '%-40s %8d\n' "whole suite" $(($(date +%s) - suite_began))
  echo
  echo "$passed passed, $failed failed"
}

finish() {
  table
  exit "$status"
}

stage "install test dependencies" ./tools/install-deps.sh --test || finish

format_check() {
  local sources
  mapfile -t sources < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' |
    grep -v '^build')
  if clang-format --dry-run --Werror "${sources[@]}"; then
    passed=$((passed + 1))
  else
    echo "Unformatted sources: run clang-format -i on the files above."
    failed=$((failed + 1))
    return 1
  fi
}
stage "format" format_check

# PCH-aware caching: ccache may reuse an object built with the same precompiled header.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
build() {
  cmake -G Ninja -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DQB_WERROR=ON -DQB_SANITIZE=ON \
    -DQB_BENCHMARKS=OFF -DQB_UNITY=ON >/dev/null && ninja -C "$BUILD" -j "$JOBS"
}
stage "build (sanitizers)" build || finish

# The fast unwinder: the slow one costs every sanitized process about a second and a half of
# processor time at start (the tests start hundreds), and a loaded machine flakes. A test whose
# leak suppressions need the whole stacks asks for it itself (tests/CMakeLists.txt).
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# logged LOG COMMAND...: runs a command that ends with a closing line, keeps its output in LOG
# and counts the result.
logged() {
  local log=$1 rc
  shift
  "$@" | tee "$log"
  rc=${PIPESTATUS[0]}
  count "$log"
  return "$rc"
}
run_ctest() { # LOG ARGS...
  local log=$1
  shift
  logged "$log" ctest --test-dir "$BUILD" --output-on-failure --timeout 600 "$@"
}
stage "unit, fuzz-replay and file tests" run_ctest "$BUILD/ctest-unit.log" -LE e2e -j "$JOBS"

if [ "$quick" -eq 1 ]; then
  stage "core end-to-end tests" run_ctest "$BUILD/ctest-e2e.log" -L core -j "$E2E_JOBS"
  finish
fi

# The package's optimised build runs beside the end-to-end tests, which mostly wait: at the
# lowest priority, so that it takes only the time they leave.
(
  unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
  exec nice -n 19 tools/package.sh
) >build/package-build.log 2>&1 &
package_build=$!
package_began=$(date +%s)
stage "end-to-end tests" run_ctest "$BUILD/ctest-e2e.log" -L e2e -j "$E2E_JOBS"
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS

# The processes of the build beside the tests, to raise them once the tests are done.
descendants() {
  local child
  for child in $(ps -o pid= --ppid "$1"); do
    echo "$child"
    descendants "$child"
  done
}
finish_package_build() {
  local rc
  # Nothing waits on the tests any more: the rest of the build at normal priority (where the
  # user may raise it), or a busy machine would leave it almost no time.
  renice -n 0 -p "$package_build" $(descendants "$package_build") >/dev/null 2>&1
  wait "$package_build"
  rc=$?
  echo "the package's build took $(($(date +%s) - package_began)) s in all, beside the tests"
  [ "$rc" -eq 0 ] || cat build/package-build.log
  return "$rc"
}
stage "Debian package build (the rest)" finish_package_build
# tests/e2e/test_install.py runs here, on the unpacked package (an optimised build).
stage "Debian package, lintian, installed program" \
  logged build/package-tests.log tools/test-package.sh
stage "Windows host (mingw-w64, Wine)" logged build/windows-tests.log tools/test-windows.sh
stage "Windows program under Wine" \
  logged build/windows-program-tests.log tools/test-windows-program.sh

finish
