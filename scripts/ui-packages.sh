#!/bin/sh
# Runs a step of the front end's build under a lock on the shared ui/node_modules,
# which every build folder uses: `install STAMP` (npm ci, exclusive; skipped when
# another build installed the same lock file meanwhile) or `use CMD…` (shared,
# so a build never reads the packages while another build reinstalls them).
set -eu
cd "$(dirname "$0")/../ui"
lock=.zelt-npm-ci.lock
case "$1" in
  install)
    stamp=$2
    exec 9>"$lock"
    flock 9
    if [ -e "$stamp" ] && [ "$stamp" -nt package-lock.json ] && [ "$stamp" -nt package.json ]; then
      exit 0
    fi
    npm ci --no-audit --no-fund --loglevel=error
    touch "$stamp"
    ;;
  use)
    shift
    exec 9>"$lock"
    flock -s 9
    "$@"
    ;;
  *)
    echo "usage: $0 install STAMP | use CMD..." >&2
    exit 2
    ;;
esac
