#!/usr/bin/env bash
# Cross-builds the Windows host with mingw-w64 into build/windows and runs its tests under Wine
# on a private X server, in a fresh Wine prefix that is thrown away afterwards.
# Installs nothing: tools/install-deps.sh --test provides mingw-w64, Wine, Xvfb and xdotool.
# The last line printed is "N passed, N failed"; the exit code is non-zero on any failure.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/windows"
work="$(mktemp -d /tmp/qb-wine.XXXXXX)"
xvfb_pid=""

export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all
# No .NET or HTML engine: their install prompts would stall a fresh prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="

cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "$1"
  [ -f "$2" ] && tail -n 30 "$2"
  echo "0 passed, 1 failed"
  exit 1
}

began=$(date +%s)
cmake -G Ninja -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DQB_WERROR=ON \
  -DQB_BENCHMARKS=OFF >"$work/configure.log" 2>&1 || fail "configure failed" "$work/configure.log"
ninja -C "$build" quibora standin_module host_launcher >"$work/build.log" 2>&1 ||
  fail "build failed" "$work/build.log"
built=$(date +%s)
echo "built in $((built - began)) s"

# A display number that is free right now, chosen by the server itself.
Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start" "$work/xvfb.log"
export DISPLAY=":$(head -n1 "$work/display")"

{
  wineboot --init </dev/null && wineserver -w
  # One server for all the runs that follow, instead of one per run.
  wineserver -p
  # Closing windows without a window manager is quicker with unmanaged windows.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f </dev/null
  # The first program start brings up Wine's services; do it before anything is measured.
  wine cmd /c exit </dev/null
} >"$work/wine.log" 2>&1 || fail "Wine prefix set-up failed" "$work/wine.log"
echo "Wine prefix ready in $(($(date +%s) - built)) s"

python3 "$root/host/windows/tests/test_windows_host.py" "$build"
status=$?
exit $status
