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
# Window tests each drive a web engine: one at a time per two processors.
windows=$(( $(nproc) / 2 ))
[ "$windows" -lt 1 ] && windows=1
spec="$(mktemp -t zelt-test-resources-XXXXXX.json)"
trap 'rm -f "$spec"' EXIT
printf '{"version":{"major":1,"minor":0},"local":[{"windows":[{"id":"0","slots":%d}]}]}\n' "$windows" >"$spec"
xvfb-run -a -s "-screen 0 1440x900x24" dbus-run-session -- \
  "$here/with-test-keyring.sh" ctest --output-on-failure -j "$jobs" --resource-spec-file "$spec" "$@" </dev/null
