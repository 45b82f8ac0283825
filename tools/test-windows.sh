#!/usr/bin/env bash
# Cross-builds the Windows host with mingw-w64 into build/windows and runs its tests under Wine
# on a private X server, in a fresh Wine prefix that is thrown away afterwards.
# Installs nothing: tools/install-deps.sh --test provides mingw-w64, Wine, Xvfb and xdotool.
# The last line printed is "N passed, N failed"; the exit code is non-zero on any failure.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/windows"
# shellcheck source=tools/lib/wine-desktop.sh
. "$root/tools/lib/wine-desktop.sh"
wine_desktop_begin qb-wine

began=$(date +%s)
cmake -G Ninja -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DQB_WERROR=ON \
  -DQB_BENCHMARKS=OFF >"$work/configure.log" 2>&1 || fail "configure failed" "$work/configure.log"
ninja -C "$build" quibora standin_module host_launcher >"$work/build.log" 2>&1 ||
  fail "build failed" "$work/build.log"
built=$(date +%s)
echo "built in $((built - began)) s"

start_x_server 2560x1600
init_wine_prefix
echo "Wine prefix ready in $(($(date +%s) - built)) s"

python3 "$root/host/windows/tests/test_windows_host.py" "$build"
status=$?
exit $status
