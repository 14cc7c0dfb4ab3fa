#!/usr/bin/env bash
# Runs every test: the headless suites directly, the web-view suites under Xvfb
# inside a private D-Bus session.
set -euo pipefail
build="$1"
cd "$build"
export CTEST_OUTPUT_ON_FAILURE=1
exec xvfb-run -a -s "-screen 0 1440x900x24" dbus-run-session -- ctest --output-on-failure -j "$(nproc)"
