#!/usr/bin/env bash
# Cross-builds the probe against a Qt for Windows prefix and runs it under Wine, on a private X
# server and a private PulseAudio server with one null sink, in a throw-away Wine prefix.
# Prints the probe's checks and whether its window was found from outside; the exit code is the
# number of failed checks.
#   tools/programs/windows_probe/run.sh [QT_PREFIX]
# QT_PREFIX defaults to the one tools/build-qt-windows.sh makes. Installs nothing: it needs Wine,
# Xvfb, xdotool, pulseaudio, and gstreamer1.0-plugins-base, without which Wine has no audio
# resampler and a QAudioSink in a format other than the device's mix format fails to open.
# WINEDEBUG, QT_LOGGING_RULES and the like pass through.
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
qt="${1:-${QB_QT_WINDOWS_CACHE:-$HOME/.cache/quibora/qt-windows}/prefix}"
work="$(mktemp -d /tmp/qb-probe.XXXXXX)"
xvfb_pid="" pulse_pid=""

export WINEPREFIX="$work/wine" WINEARCH=win64 WINEDEBUG="${WINEDEBUG:--all}"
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
  exit 1
}

# The repository's toolchain under Qt's, which adds the prefix to the search roots.
cmake -G Ninja -S "$here" -B "$work/build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" >"$work/configure.log" 2>&1 ||
  fail "configure failed" "$work/configure.log"
cmake --build "$work/build" >"$work/build.log" 2>&1 || fail "build failed" "$work/build.log"

# What a Windows installation would ship beside the program.
app="$work/app"
mkdir -p "$app/platforms" "$app/styles" "$app/tls" "$app/multimedia"
cp "$work/build/windows_probe.exe" "$app/"
for m in Core Gui Widgets Network Multimedia; do cp "$qt/bin/Qt6$m.dll" "$app/"; done
cp "$qt/plugins/platforms/qwindows.dll" "$app/platforms/"
cp "$qt/plugins/styles/"*.dll "$app/styles/"
cp "$qt/plugins/tls/qschannelbackend.dll" "$app/tls/"
cp "$qt/plugins/multimedia/"*.dll "$app/multimedia/"
for dll in libstdc++-6.dll libgcc_s_seh-1.dll; do
  cp "$(x86_64-w64-mingw32-g++-posix -print-file-name=$dll)" "$app/"
done
cp /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$app/"

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start" "$work/xvfb.log"
display=$(head -n1 "$work/display")
export DISPLAY=":$display"

mkdir -p "$work/pulse"
printf '%s\n' "load-module module-null-sink sink_name=probe_sink" \
  "load-module module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/native" \
  "set-default-sink probe_sink" >"$work/pulse/server.pa"
HOME="$work/pulse" XDG_RUNTIME_DIR="$work/pulse" XDG_CONFIG_HOME="$work/pulse" \
  pulseaudio -n -F "$work/pulse/server.pa" --daemonize=no --exit-idle-time=-1 --system=false \
  --use-pid-file=false --disable-shm=true >"$work/pulse.log" 2>&1 &
pulse_pid=$!
export PULSE_SERVER="unix:$work/pulse/native"
for _ in $(seq 100); do
  pactl info >/dev/null 2>&1 && break
  sleep 0.1
done

wineboot --init >"$work/wine.log" 2>&1 </dev/null && wineserver -w ||
  fail "Wine prefix set-up failed" "$work/wine.log"

wine "$app/windows_probe.exe" 10 >"$work/probe.out" 2>&1 </dev/null &
probe=$!
found=no
for _ in $(seq 100); do
  if xdotool search --name '^Quibora Windows probe$' >/dev/null 2>&1; then
    found=yes
    break
  fi
  sleep 0.1
done
wait $probe
failed=$?
cat "$work/probe.out"
echo "window found by xdotool: $found"
[ $found = yes ] || failed=$((failed + 1))
exit $failed
