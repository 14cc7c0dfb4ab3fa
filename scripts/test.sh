#!/usr/bin/env bash
# Runs every test under Xvfb inside a private D-Bus session, where a keychain
# of the tests' own (gnome-keyring on a temporary HOME) answers. Arguments
# after the build folder go to ctest (for example -R Keychain). Each window
# test has a display, a session and a keychain of its own (own-display.sh).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$1"
shift
cd "$build"
export CTEST_OUTPUT_ON_FAILURE=1
# Most tests wait on servers, git and windows rather than compute, so a small
# machine still runs four at a time.
jobs=$(nproc)
[ "$jobs" -lt 4 ] && jobs=4
exec xvfb-run -a -s "-screen 0 1440x900x24" dbus-run-session -- \
  "$here/with-test-keyring.sh" ctest --output-on-failure -j "$jobs" "$@" </dev/null
