#!/usr/bin/env bash
# Runs a command on a desktop of its own: an Xvfb server on a free display, the
# openbox window manager and a trayer notification area. The command gets DISPLAY
# and QT_QPA_PLATFORM=xcb; everything started here is stopped when it ends, also
# when it fails or the script is interrupted. The exit code is the command's.
#
#   tests/desktop/with-desktop.sh CMD [ARGS...]
#   DESKTOP_SIZE=1366x768x24 tests/desktop/with-desktop.sh ctest -L desktop-small
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 CMD [ARGS...]" >&2; exit 2; }
size="${DESKTOP_SIZE:-1920x1080x24}"
for tool in Xvfb openbox trayer xdotool wmctrl; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (run tools/install-deps.sh)" >&2; exit 1; }
done

work="$(mktemp -d)"
pids=()
cleanup() {
  # The newest first: the tray host and the window manager leave before the server.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

fail() {
  echo "with-desktop: $1" >&2
  for log in "$work"/*.log; do [ -s "$log" ] && { echo "--- $(basename "$log")" >&2; tail -n 20 "$log" >&2; }; done
  exit 1
}

# Xvfb picks a free display itself and writes its number to the descriptor given.
Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"

# Only this X desktop: no Wayland, and no session bus whose status-notifier host
# could take the tray icon away from trayer.
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
export QT_QPA_PLATFORM=xcb
export NORVANTA_DESKTOP=1

openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
wmctrl -m >/dev/null 2>&1 || fail "openbox did not start"

trayer --edge bottom --align right --widthtype request --height 24 --SetDockType true \
       --SetPartialStrut true --transparent false >"$work/trayer.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do xdotool search --classname trayer >/dev/null 2>&1 && break; sleep 0.1; done
xdotool search --classname trayer >/dev/null 2>&1 || fail "trayer did not start"

set +e
"$@"
rc=$?
set -e
exit $rc
