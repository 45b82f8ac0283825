#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Quibora needs.
# Idempotent: does nothing when everything is present.
set -euo pipefail

PACKAGES=(
  # toolchain
  cmake ninja-build g++ ccache pkg-config clang-format
  # libraries
  qt6-base-dev qt6-multimedia-dev libqt6multimedia6 qt6-qpa-plugins libgl-dev
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
  # audio decoding and playback back end
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  # fonts: icons, scripts, emoji
  fonts-material-design-icons-iconfont fonts-dejavu-core fonts-noto-core
  fonts-noto-cjk fonts-noto-color-emoji
  # real-component tests
  xvfb xauth openbox xdotool wmctrl x11-utils dbus pulseaudio pulseaudio-utils
  ffmpeg sox openssl python3
  # Windows host: cross build and Wine
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
