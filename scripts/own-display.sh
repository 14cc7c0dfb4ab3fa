#!/usr/bin/env bash
# Runs one window test (or any command) under an X display, a D-Bus session and
# a keychain of its own, so that window tests need not share one display and
# run side by side. The display is Xvfb's next free one, which it picks and
# names itself (-displayfd), so that two starting at once never collide.
# Listing a test program's tests needs no display and runs as it is.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
for arg in "$@"; do
  [ "$arg" = "--gtest_list_tests" ] && exec "$@"
done

tmp="$(mktemp -d -t zelt-display-XXXXXX)"
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
# Xvfb writes the display's number once it accepts clients; at most 20 s.
for _ in $(seq 1 200); do
  [ -s "$tmp/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$tmp/display" ]; then
  echo "own-display: Xvfb did not start" >&2
  cat "$tmp/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(tr -d '[:space:]' <"$tmp/display")"
dbus-run-session -- "$here/with-test-keyring.sh" "$@"
