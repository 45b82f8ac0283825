#!/usr/bin/env bash
# Builds the whole Windows program into build/windows-app against the Qt for Windows and
# libsndfile of tools/build-qt-windows.sh, and packs it into
# build/windows-app/Quibora-<version>-windows-x64.zip and, beside it, the installer
# Quibora-<version>-windows-x64-setup.exe (NSIS's makensis; packaging/windows/make-installer.sh).
# Prints the zip's path, then the installer's, last. Signs the program and the installer when a
# certificate is configured (tools/sign-windows.sh).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
qt="${QB_QT_WINDOWS_CACHE:-$HOME/.cache/quibora/qt-windows}/prefix"
build="$root/build/windows-app"

if [ ! -f "$qt/quibora-qt-windows.stamp" ] || [ ! -f "$qt/bin/libsndfile-1.dll" ]; then
  echo "No Qt for Windows in $qt: run tools/build-qt-windows.sh first" >&2
  exit 1
fi
if ! command -v makensis >/dev/null; then
  echo "No makensis for the installer: install Debian's nsis (tools/install-deps.sh --test)" >&2
  exit 1
fi
cmake -G Ninja -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQB_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >/dev/null
ninja -C "$build" windows_installer >/dev/null
ls "$build"/Quibora-*-windows-x64.zip
ls "$build"/Quibora-*-windows-x64-setup.exe
