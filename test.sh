#!/usr/bin/env bash
# Builds and runs the whole test suite: format check, the debug build with every test, the
# sanitizer build with the unit tests, the Debian package, the Windows host under Wine, and the
# whole Windows program under Wine where a Qt for Windows is cached (tools/build-qt-windows.sh).
set -uo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh --test || exit 1

JOBS=${QB_JOBS:-2}
status=0
passed=0
failed=0
note() { printf '\n== %s\n' "$*"; }
count() { # adds a ctest log's figures to the totals
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of' "$1" | tail -1)
  if [ -n "$line" ]; then
    local total fails
    total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
    fails=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$line")
    passed=$((passed + total - fails))
    failed=$((failed + fails))
  fi
}

note "format"
mapfile -t sources < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' | grep -v '^build')
if clang-format --dry-run --Werror "${sources[@]}"; then
  passed=$((passed + 1))
else
  echo "Unformatted sources: run clang-format -i on the files above."
  failed=$((failed + 1)); status=1
fi

note "debug build and tests"
cmake -G Ninja -S . -B build/debug -DCMAKE_BUILD_TYPE=Debug -DQB_WERROR=ON >/dev/null &&
  ninja -C build/debug -j "$JOBS" || exit 1
ctest --test-dir build/debug --output-on-failure -j "$JOBS" --timeout 600 | tee build/debug/ctest.log
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1
count build/debug/ctest.log

note "sanitizer build and unit tests (AddressSanitizer, UndefinedBehaviorSanitizer)"
cmake -G Ninja -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DQB_WERROR=ON -DQB_SANITIZE=ON -DQB_BENCHMARKS=OFF >/dev/null &&
  ninja -C build/asan -j "$JOBS" || exit 1
# The slow unwinder records whole stacks, also through libraries built without frame pointers
# (GStreamer's and libsndfile's), so the suppressions can match a leak's own library.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/asan --output-on-failure -j "$JOBS" --timeout 600 -L 'unit|e2e' | tee build/asan/ctest.log
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1
count build/asan/ctest.log
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS

note "fuzzing harnesses: seed corpus replay"
if tests/fuzz/run_fuzz.sh; then
  passed=$((passed + 1))
else
  failed=$((failed + 1)); status=1
fi

note "Debian package (optimised build of the program alone, lintian, the installed program)"
tools/test-package.sh | tee build/package-tests.log
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1
line=$(grep -E '^[0-9]+ passed, [0-9]+ failed' build/package-tests.log | tail -1)
if [ -n "$line" ]; then
  passed=$((passed + $(cut -d' ' -f1 <<<"$line")))
  failed=$((failed + $(cut -d' ' -f3 <<<"$line")))
fi

if [ -x tools/test-windows.sh ]; then
  note "Windows host (mingw-w64, Wine)"
  tools/test-windows.sh | tee build/windows-tests.log
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  line=$(grep -E '^[0-9]+ passed, [0-9]+ failed' build/windows-tests.log | tail -1)
  if [ -n "$line" ]; then
    passed=$((passed + $(cut -d' ' -f1 <<<"$line")))
    failed=$((failed + $(cut -d' ' -f3 <<<"$line")))
  fi
fi

if [ -x tools/test-windows-program.sh ]; then
  note "the whole Windows program under Wine (skipped without a cached Qt for Windows)"
  tools/test-windows-program.sh | tee build/windows-program-tests.log
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  line=$(grep -E '^[0-9]+ passed, [0-9]+ failed' build/windows-program-tests.log | tail -1)
  if [ -n "$line" ]; then
    passed=$((passed + $(cut -d' ' -f1 <<<"$line")))
    failed=$((failed + $(cut -d' ' -f3 <<<"$line")))
  fi
fi

echo
echo "$passed passed, $failed failed"
exit $status
