#!/usr/bin/env bash
# Starts the application; under a virtual display when there is no display.
set -euo pipefail
exe="$1"; shift || true
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1440x900x24" "$exe" "$@"
fi
exec "$exe" "$@"
