# shellcheck shell=bash
# Sourced by the scripts that run Windows programs under Wine: a throw-away work folder with a
# Wine prefix, a private X server and, on request, a private PulseAudio server with one null sink.
# The sourcing script sets `work` (from wine_desktop_begin), and gets DISPLAY, WINEPREFIX and
# PULSE_SERVER exported. `fail MESSAGE [LOG]` prints the message, the log's end and
# "0 passed, 1 failed", and exits 1. Everything is torn down when the script exits.

xvfb_pid="" pulse_pid="" tray_pid=""

wine_desktop_cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  for pid in $tray_pid $xvfb_pid $pulse_pid; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}

fail() {
  echo "$1"
  [ -f "${2:-}" ] && tail -n 30 "$2"
  echo "0 passed, 1 failed"
  exit 1
}

# wine_desktop_begin NAME: the work folder /tmp/NAME.XXXXXX and Wine's environment.
wine_desktop_begin() {
  work="$(mktemp -d "/tmp/$1.XXXXXX")"
  export WINEPREFIX="$work/wine" WINEARCH=win64 WINEDEBUG="${WINEDEBUG:--all}"
  # No .NET or HTML engine: their install prompts would stall a fresh prefix.
  # No menu entries in the user's own desktop for the shortcuts that installers make.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  trap wine_desktop_cleanup EXIT
}

# start_x_server WIDTHxHEIGHT: a display number that is free right now, chosen by the server.
start_x_server() {
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb did not start" "$work/xvfb.log"
  DISPLAY=":$(head -n1 "$work/display")"
  export DISPLAY
}

# start_x_tray: a system tray on the X server (trayer), where Wine docks the programs' tray icons
# and shows their balloons; without one Wine keeps them hidden. Before Wine's first program, which
# looks for the tray once. Nothing when trayer is not installed.
start_x_tray() {
  command -v trayer >/dev/null || return 0
  trayer --edge bottom --align right --widthtype pixel --width 240 --height 32 \
    >"$work/tray.log" 2>&1 &
  tray_pid=$!
  for _ in $(seq 100); do
    xdotool search --name '^panel$' >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "the X tray did not start" "$work/tray.log"
}

# start_null_sink NAME: PulseAudio with the null sink NAME as its default, reachable only here.
start_null_sink() {
  mkdir -p "$work/pulse"
  printf '%s\n' "load-module module-null-sink sink_name=$1" \
    "load-module module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/native" \
    "set-default-sink $1" >"$work/pulse/server.pa"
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
}

# init_wine_prefix: a fresh prefix with one server for all the runs that follow, and unmanaged
# windows (X sees the program's own placement, and closing is quicker without a window manager).
init_wine_prefix() {
  {
    wineboot --init </dev/null && wineserver -w
    wineserver -p
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f </dev/null
    # The first program start brings up Wine's services; done before anything is measured.
    wine cmd /c exit </dev/null
  } >"$work/wine.log" 2>&1 || fail "Wine prefix set-up failed" "$work/wine.log"
}
