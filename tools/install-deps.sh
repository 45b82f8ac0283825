#!/usr/bin/env bash
# Installs the Debian packages that Quibora needs, in three lists:
#
#   tools/install-deps.sh            building and running the program (./quibora.sh)
#   tools/install-deps.sh --package  that, plus what making the .deb needs
#   tools/install-deps.sh --test     all of it, plus the test tools, validators and Wine (./test.sh)
#
# Add a package to the first list only when the program cannot be built or run without it.
# Idempotent: does nothing when everything is present.
set -euo pipefail

# Building and running.
RUN_PACKAGES=(
  # toolchain
  cmake ninja-build g++ ccache pkg-config
  # libraries
  qt6-base-dev qt6-multimedia-dev libqt6multimedia6 qt6-qpa-plugins qt6-wayland libgl-dev
  nlohmann-json3-dev
  # audio decoding: libsndfile, and FFmpeg's libraries (loaded at run time) for AAC
  libsndfile1-dev libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
  # the window's visibility events; the X server's idle time; the desktop's animation setting
  # without a portal
  libxcb1-dev libx11-dev libxss-dev libglib2.0-bin gsettings-desktop-schemas
  # Wayland: the client-side decoration request (the protocol's client code, Qt's native
  # interface for the window's toplevel)
  libwayland-dev wayland-protocols qt6-base-private-dev
  # fonts: icons, scripts, emoji
  fonts-material-design-icons-iconfont fonts-dejavu-core fonts-noto-core
  fonts-noto-cjk fonts-noto-color-emoji
)

# Making the .deb: CPack's dependency computation (dpkg-shlibdeps, file).
PACKAGE_PACKAGES=(
  dpkg-dev file
)

# Testing: unit test and benchmark libraries, the format check, real-component tests,
# validators of the installed files, and the Windows host's cross build and Wine.
TEST_PACKAGES=(
  # unit tests, benchmarks, format check
  libgtest-dev libgmock-dev libbenchmark-dev clang-format
  # where a program that hangs in a test stands (tests/e2e/qbharness.py)
  gdb
  # real-component tests
  xvfb xauth openbox xdotool wmctrl x11-utils x11-xserver-utils x11-apps dbus pulseaudio
  pulseaudio-utils
  python3-gi
  # headless Wayland compositors (weston on Xvfb, sway, mutter), their input and screenshots
  weston sway mutter wtype grim
  ffmpeg sox openssl python3 xdg-utils faketime strace
  # validators of the desktop entry, the metainfo and the package
  desktop-file-utils appstream lintian
  # fuzzing harnesses
  clang-14 libfuzzer-14-dev
  # the catalog's plural rules are checked against ICU; the accessibility bus for screen readers
  libicu-dev at-spi2-core python3-pyatspi
  # Windows host: cross build and Wine; Wine's audio resampling goes through GStreamer, and its
  # Media Foundation reads the AAC alert with GStreamer's MP4 demuxer (plugins-good) and
  # FFmpeg's AAC decoder (libav)
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 gstreamer1.0-plugins-base
  gstreamer1.0-plugins-good gstreamer1.0-libav unzip
  # the Windows installer and its optional signing; an X tray for the tray's balloons under Wine
  nsis osslsigncode trayer
)

wanted=("${RUN_PACKAGES[@]}")
case "${1:-}" in
  "") ;;
  --package) wanted+=("${PACKAGE_PACKAGES[@]}") ;;
  --test) wanted+=("${PACKAGE_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
  *) echo "usage: $0 [--package | --test]" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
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
