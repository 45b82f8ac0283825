#!/usr/bin/env bash
# Builds and packs the whole Windows program (host, module, Qt DLLs, plug-ins, assets) with
# tools/package-windows.sh, and runs the program unpacked from that zip under Wine on a private X
# server with a private PulseAudio null sink (tests/windows/).
# Without that Qt in its cache it says so and skips: building it takes about 45 minutes.
# The last line printed is "N passed, N failed"; the exit code is non-zero on any failure.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
qt="${QB_QT_WINDOWS_CACHE:-$HOME/.cache/quibora/qt-windows}/prefix"

if [ ! -f "$qt/quibora-qt-windows.stamp" ] || [ ! -f "$qt/bin/libsndfile-1.dll" ]; then
  echo "skipped: no Qt for Windows in $qt (tools/build-qt-windows.sh builds it)"
  exit 0
fi

# shellcheck source=tools/lib/wine-desktop.sh
. "$root/tools/lib/wine-desktop.sh"
wine_desktop_begin qb-wineapp

began=$(date +%s)
zip=$("$root/tools/package-windows.sh" 2>"$work/build.log" | tail -n1) ||
  fail "build failed" "$work/build.log"
echo "built and packed in $(($(date +%s) - began)) s: $(du -h "$zip" | cut -f1)"
# The program as a user gets it: unpacked from the zip.
(cd "$work" && unzip -q "$zip") || fail "the zip does not unpack"

start_x_server 1600x1000
start_null_sink quibora_test
init_wine_prefix
echo "Wine prefix ready in $(($(date +%s) - began)) s"

python3 "$root/tests/windows/test_windows_program.py" "$work/Quibora" "$WINEPREFIX"
