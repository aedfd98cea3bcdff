# Sourced by scripts/run and scripts/test: brings up what the Windows program
# needs on Linux (a display, PulseAudio with a null sink, a Wine prefix) in a
# folder of its own, and stops exactly what it started.
#
#   tonfel_env_start DIR   exports DISPLAY, WINEPREFIX, PULSE_SERVER, ...
#   tonfel_env_stop        stops it all again (safe to call twice)

TONFEL_WINE64="$(command -v /usr/lib/wine/wine64 || command -v wine64 || command -v wine)"
TONFEL_WINESERVER="$(command -v /usr/lib/wine/wineserver64 || command -v wineserver)"
_tonfel_pids=()
_tonfel_wineprefix=""

_tonfel_log() { echo "env: $*" >&2; }

_tonfel_forget_pid() {
  local kept=() p
  for p in "${_tonfel_pids[@]}"; do [ "$p" = "$1" ] || kept+=("$p"); done
  _tonfel_pids=("${kept[@]}")
}

_tonfel_free_display() {
  local n
  for n in $(seq 90 189); do
    if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ]; then
      echo "$n"
      return 0
    fi
  done
  return 1
}

_tonfel_start_display() {
  if [ -n "${TONFEL_USE_DISPLAY:-}" ] && [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    _tonfel_log "using display $DISPLAY"
    return 0
  fi
  local n i pid attempt
  # Another run may take the same free number at the same moment: the display
  # is ours only once its lock file names our Xvfb; when ours gives up, the
  # next free number is tried.
  for attempt in 1 2 3 4 5; do
    n="$(_tonfel_free_display)" || { _tonfel_log "no free display number"; return 1; }
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >"$TONFEL_ENV_DIR/xvfb.log" 2>&1 &
    pid=$!
    _tonfel_pids+=("$pid")
    export DISPLAY=":$n"
    # A generous bound: a display comes up late on a machine with every core busy.
    for i in $(seq 1 600); do
      kill -0 "$pid" 2>/dev/null || break
      if [ "$({ tr -d ' ' <"/tmp/.X${n}-lock"; } 2>/dev/null)" = "$pid" ] && xdpyinfo >/dev/null 2>&1; then
        return 0
      fi
      sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && break
    _tonfel_forget_pid "$pid"
  done
  _tonfel_log "Xvfb did not come up on $DISPLAY (see $TONFEL_ENV_DIR/xvfb.log)"
  return 1
}

_tonfel_start_audio() {
  export XDG_RUNTIME_DIR="$TONFEL_ENV_DIR/xdg"
  mkdir -p "$XDG_RUNTIME_DIR/pulse"
  chmod 700 "$XDG_RUNTIME_DIR"
  export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
  HOME="$TONFEL_ENV_DIR/home" pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --disallow-exit --log-target=stderr \
    --load="module-native-protocol-unix socket=$XDG_RUNTIME_DIR/pulse/native auth-anonymous=1" \
    --load="module-null-sink sink_name=nullsink rate=48000 channels=2" \
    --load=module-always-sink >"$TONFEL_ENV_DIR/pulseaudio.log" 2>&1 &
  local pid=$! i
  _tonfel_pids+=("$pid")
  for i in $(seq 1 600); do
    pactl info >/dev/null 2>&1 && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  pactl info >/dev/null 2>&1 || { _tonfel_log "PulseAudio did not start (see $TONFEL_ENV_DIR/pulseaudio.log)"; return 1; }
  pactl set-default-sink nullsink
  pactl set-default-source nullsink.monitor
  # An idle null sink wakes only every 2 s; a silent stream keeps packets coming every 10 ms.
  pacat --playback --device=nullsink --latency-msec=10 --raw /dev/zero >/dev/null 2>&1 &
  _tonfel_pids+=("$!")
}

_tonfel_start_wine() {
  export WINEPREFIX="$TONFEL_ENV_DIR/wineprefix"
  _tonfel_wineprefix="$WINEPREFIX"
  export WINEARCH=win64
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  mkdir -p "$WINEPREFIX"
  # One warm wineserver for the whole run: its services must not hold our pipes.
  "$TONFEL_WINESERVER" -p </dev/null >/dev/null 2>&1
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$TONFEL_WINE64" wineboot -i >"$TONFEL_ENV_DIR/wineboot.log" 2>&1
    # The user folders are links into $HOME: make them real folders of this prefix.
    local d
    for d in "$WINEPREFIX"/drive_c/users/*/*; do
      if [ -L "$d" ]; then rm -f "$d"; mkdir -p "$d"; fi
    done
  fi
  # Fonts with Chinese glyphs for DirectWrite and for the system's own dialogs,
  # no window manager hand-off, no crash dialog, Windows 10. Imported again
  # whenever this text changes.
  cat >"$TONFEL_ENV_DIR/headless.reg.new" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Microsoft YaHei UI"="WenQuanYi Micro Hei"
"Segoe UI Symbol"="WenQuanYi Micro Hei"
"Segoe UI"="WenQuanYi Micro Hei"
"Tahoma"="WenQuanYi Micro Hei"
"MS Shell Dlg"="WenQuanYi Micro Hei"
"MS Shell Dlg 2"="WenQuanYi Micro Hei"
"SimSun"="WenQuanYi Micro Hei"

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_CURRENT_USER\Software\Wine]
"Version"="win10"
REG
  if ! cmp -s "$TONFEL_ENV_DIR/headless.reg.new" "$WINEPREFIX/.tonfel-headless.reg"; then
    "$TONFEL_WINE64" regedit /S "$(printf 'Z:%s' "$TONFEL_ENV_DIR/headless.reg.new" | tr / '\\')" >/dev/null 2>&1
    cp "$TONFEL_ENV_DIR/headless.reg.new" "$WINEPREFIX/.tonfel-headless.reg"
  fi
  # Start Wine's services now, with no pipe of ours: started later by a test
  # they would inherit its output and hold the test runner until they end.
  "$TONFEL_WINE64" cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
}

tonfel_env_start() {
  TONFEL_ENV_DIR="$(realpath -m "$1")"
  mkdir -p "$TONFEL_ENV_DIR/home"
  export TONFEL_ENV_DIR
  _tonfel_start_display || return 1
  _tonfel_start_audio || return 1
  _tonfel_start_wine || return 1
  _tonfel_log "display $DISPLAY, prefix $WINEPREFIX"
}

tonfel_env_stop() {
  # Only the prefix started here: a WINEPREFIX of the caller's own is left alone.
  if [ -n "${_tonfel_wineprefix:-}" ]; then
    local i
    export WINEPREFIX="$_tonfel_wineprefix"
    "$TONFEL_WINESERVER" -k >/dev/null 2>&1 || true
    for i in 1 2 3; do timeout 10 "$TONFEL_WINESERVER" -w >/dev/null 2>&1 && break; "$TONFEL_WINESERVER" -k >/dev/null 2>&1 || true; done
    _tonfel_wineprefix=""
  fi
  local pid
  for pid in "${_tonfel_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${_tonfel_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  _tonfel_pids=()
}

# Converts a Linux path to the path a Windows program sees (drive Z:).
tonfel_win_path() { printf 'Z:%s' "$(realpath -m "$1")" | tr / '\\'; }
