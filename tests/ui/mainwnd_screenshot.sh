#!/usr/bin/env bash
# Takes a screenshot of the running program with three live test cameras (the RTSP
# test server on 127.0.0.1), for a look by eye. It runs on a desktop of its own
# (tests/desktop/with-desktop.sh: Xvfb, openbox, trayer), so the window is framed and
# maximised by a real window manager and the tray icon sits in the tray.
#
#   tests/ui/mainwnd_screenshot.sh [path/to/norvanta] [out.png]
#
# The program runs from a temporary folder with its own data files: no login, all
# cameras started at once. DESKTOP_SIZE picks the screen (default 1920x1080x24).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
exe="$(realpath -m "${1:-$root/build/ui/norvanta}")"
out="$(realpath -m "${2:-$PWD/norvanta-main.png}")"
[ -x "$exe" ] || { echo "no program at $exe (build the target norvanta first)" >&2; exit 1; }
if [ -z "${NORVANTA_DESKTOP:-}" ]; then
  exec "$root/tests/desktop/with-desktop.sh" "$0" "$exe" "$out"
fi

work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

/usr/bin/python3 "$root/tests/fixtures/rtsp_server.py" --port 0 --shared >"$work/rtsp.log" 2>&1 &
pids+=($!)
port=""
for _ in $(seq 100); do
  port="$(sed -n 's/^PORT \([0-9]*\)$/\1/p' "$work/rtsp.log")"
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "the RTSP test server did not start:" >&2; cat "$work/rtsp.log" >&2; exit 1; }

app="$work/app"
mkdir -p "$app/images"
cp "$exe" "$app/norvanta"
printf '[information]\nautocamera=1\nautotray=0\nrequireauthapp=0\nrequireauthcam=0\n' >"$app/Setting.dat"
/usr/bin/python3 - "$app" "$port" <<'PY'
import base64, struct, sys
app, port = sys.argv[1], int(sys.argv[2])
models = [("TestCam", "rtsp://{%ip}:{%port}/moving720"), ("TestBars", "rtsp://{%ip}:{%port}/still720")]
with open(f"{app}/Camera2.dat", "wb") as f:
    for name, url in models:
        f.write(base64.b64encode(f"{name}||{url}".encode()) + b"\r\n")
def field(text, size):
    return text.encode().ljust(size, b"\0")
with open(f"{app}/Camera.dat", "wb") as f:
    for no, name, model in [(0, "Front door", "TestCam"), (1, "Parking", "TestBars"), (2, "Garden", "TestCam")]:
        rec = struct.pack("<6i", no, 0, 30, 1, 30, 0) + field("127.0.0.1", 32) + bytes(12)
        rec += struct.pack("<4i", 0, 0, 0, port) + field(model, 32) + struct.pack("<i", 0)
        rec += field(name, 32) + field("", 32) + field("", 64) + field(f"{app}/images/{no}", 252)
        rec += struct.pack("<2i", 40, 0)
        assert len(rec) == 508
        f.write(rec)
PY

"$app/norvanta" >"$work/app.log" 2>&1 &
pids+=($!)
# The window, maximised by the window manager; then time for the streams to play.
for _ in $(seq 100); do
  id="$(xdotool search --name '^Norvanta$' 2>/dev/null | head -n 1 || true)"
  [ -n "$id" ] && xprop -id "$id" _NET_WM_STATE 2>/dev/null | grep -q MAXIMIZED_VERT && break
  sleep 0.1
done
sleep "${SHOT_DELAY:-10}"
import -window root "$out"
echo "screenshot: $out"
[ -z "${SHOW_LOG:-}" ] || cat "$work/app.log"
