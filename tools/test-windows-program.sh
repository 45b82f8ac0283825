#!/usr/bin/env bash
# Builds and packs the whole Windows program (host, module, Qt DLLs, plug-ins, assets) with
# tools/package-windows.sh, and runs it under Wine as installed by its installer, on a private X
# server with a system tray and a private PulseAudio null sink (tests/windows/).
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
packed=$("$root/tools/package-windows.sh" 2>"$work/build.log" | tail -n2) ||
  fail "build failed" "$work/build.log"
zip=$(head -n1 <<<"$packed")
installer=$(tail -n1 <<<"$packed")
echo "built and packed in $(($(date +%s) - began)) s: zip $(du -h "$zip" | cut -f1)," \
  "installer $(du -h "$installer" | cut -f1)"
# The zip unpacks into one folder with the program.
(cd "$work" && unzip -q "$zip" && [ -f Quibora/quibora.exe ]) || fail "the zip does not unpack"
# An older version to upgrade from: the same folder under a lower version, packed quickly and
# signed with a throw-away certificate as a release is with a real one (the test checks the
# installed uninstaller's signature too).
app_id=$(sed -n 's/^QB_APP_ID:STRING=//p' "$(dirname "$zip")/CMakeCache.txt")
mkdir "$work/sign"
{
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/sign/key.pem" -out "$work/sign/cert.pem" \
    -days 2 -subj "/CN=Quibora test signing" &&
    openssl pkcs12 -export -inkey "$work/sign/key.pem" -in "$work/sign/cert.pem" \
      -out "$work/sign/test.p12" -passout pass:test &&
    echo test >"$work/sign/password" &&
    QB_NSIS_COMPRESSOR=zlib QB_SIGN_PKCS12="$work/sign/test.p12" \
      QB_SIGN_PASSWORD_FILE="$work/sign/password" \
      "$root/packaging/windows/make-installer.sh" "$work/Quibora" "$work/older-setup.exe" 0.9.0 \
      0.9.0+1 "$app_id"
} >"$work/older.log" 2>&1 || fail "the older installer failed" "$work/older.log"
# Signed by that certificate, and the digest in the signature is the file's (the certificate
# itself is trusted by nobody, which verify reports too).
osslsigncode verify -in "$work/older-setup.exe" >"$work/verify.log" 2>&1
digests=$(grep -E '^(Current|Calculated) message digest' "$work/verify.log" | awk '{print $NF}')
if ! grep -q "Subject: /CN=Quibora test signing" "$work/verify.log" ||
  [ "$(wc -l <<<"$digests")" -ne 2 ] || [ "$(uniq <<<"$digests" | wc -l)" -ne 1 ]; then
  fail "the older installer is not signed" "$work/verify.log"
fi
x86_64-w64-mingw32-g++-posix -O1 -static -o "$work/window_reader.exe" \
  "$root/tests/windows/window_reader.cpp" >"$work/reader.log" 2>&1 ||
  fail "the window reader does not build" "$work/reader.log"

start_x_server 1600x1000
start_x_tray
start_null_sink quibora_test
init_wine_prefix
echo "Wine prefix ready in $(($(date +%s) - began)) s"

python3 "$root/tests/windows/test_windows_program.py" "$installer" "$work/older-setup.exe" \
  "$WINEPREFIX" "$work/window_reader.exe"
