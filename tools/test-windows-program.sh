#!/usr/bin/env bash
# Builds and packs the whole Windows program (host, module, Qt DLLs, plug-ins, assets) with
# tools/package-windows.sh, and runs the program unpacked from that zip under Wine on a private X server with a private
# PulseAudio null sink (tests/windows/).
# Without that Qt in its cache it says so and skips: building it takes about 45 minutes.
# The last line printed is "N passed, N failed"; the exit code is non-zero on any failure.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
qt="${QB_QT_WINDOWS_CACHE:-$HOME/.cache/quibora/qt-windows}/prefix"

if [ ! -f "$qt/quibora-qt-windows.stamp" ] || [ ! -f "$qt/bin/libsndfile-1.dll" ]; then
  echo "skipped: no Qt for Windows in $qt (tools/build-qt-windows.sh builds it)"
  exit 0
fi

work="$(mktemp -d /tmp/qb-wineapp.XXXXXX)"
xvfb_pid="" pulse_pid=""
export WINEPREFIX="$work/wine" WINEARCH=win64 WINEDEBUG=-all
# No .NET or HTML engine: their install prompts would stall a fresh prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="

cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  for pid in $xvfb_pid $pulse_pid; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "$1"
  [ -f "${2:-}" ] && tail -n 30 "$2"
  echo "0 passed, 1 failed"
  exit 1
}

began=$(date +%s)
zip=$("$root/tools/package-windows.sh" 2>"$work/build.log" | tail -n1) ||
  fail "build failed" "$work/build.log"
echo "built and packed in $(($(date +%s) - began)) s: $(du -h "$zip" | cut -f1)"
# The program as a user gets it: unpacked from the zip.
(cd "$work" && unzip -q "$zip") || fail "the zip does not unpack"

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start" "$work/xvfb.log"
export DISPLAY=":$(head -n1 "$work/display")"

mkdir -p "$work/pulse"
printf '%s\n' "load-module module-null-sink sink_name=quibora_test" \
  "load-module module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/native" \
  "set-default-sink quibora_test" >"$work/pulse/server.pa"
HOME="$work/pulse" XDG_RUNTIME_DIR="$work/pulse" XDG_CONFIG_HOME="$work/pulse" \
  pulseaudio -n -F "$work/pulse/server.pa" --daemonize=no --exit-idle-time=-1 --system=false \
  --use-pid-file=false --disable-shm=true >"$work/pulse.log" 2>&1 &
pulse_pid=$!
export PULSE_SERVER="unix:$work/pulse/native"
for _ in $(seq 100); do
  pactl info >/dev/null 2>&1 && break
  sleep 0.1
done
pactl info >/dev/null 2>&1 || fail "PulseAudio did not start" "$work/pulse.log"

{
  wineboot --init </dev/null && wineserver -w
  wineserver -p
  # Without a window manager, unmanaged windows: X sees the program's own placement.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f </dev/null
  wine cmd /c exit </dev/null
} >"$work/wine.log" 2>&1 || fail "Wine prefix set-up failed" "$work/wine.log"
echo "Wine prefix ready in $(($(date +%s) - began)) s"

python3 "$root/tests/windows/test_windows_program.py" "$work/Quibora" "$WINEPREFIX"
