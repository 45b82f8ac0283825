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
# shellcheck source=tools/lib/wine-desktop.sh
. "$root/tools/lib/wine-desktop.sh"
wine_desktop_begin qb-probe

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

start_x_server 1280x800
start_null_sink probe_sink
init_wine_prefix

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
