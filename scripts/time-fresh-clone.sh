#!/usr/bin/env bash
# Times `make test` on a fresh clone of the committed HEAD, phase by phase
# (set-up, configure, build, tests), with the wall time of each and the CPU
# time (user + system) of the build. Run it on a quiet machine; to see a
# smaller one, pin it: `taskset -c 0,1 scripts/time-fresh-clone.sh JOBS=2`.
# Arguments are passed to make (JOBS=N, BUILD_TYPE=...). The compiler cache is
# off, so the figures are those of a machine that keeps none.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
git clone --quiet "$here" "$work/project" || exit 2
[ -e "$here/../shared" ] && ln -s "$(cd "$here/../shared" && pwd)" "$work/shared"
cd "$work/project" || exit 2
export CCACHE_DISABLE=1

declare -a rows
failed=0
phase() {
  local name=$1
  shift
  local out="$work/$name.time"
  /usr/bin/time -f "%e %U %S" -o "$out" "$@" >"$work/$name.log" 2>&1 </dev/null
  local rc=$?
  # time writes "Command exited with non-zero status N" first when it fails.
  read -r wall user sys < <(tail -1 "$out" 2>/dev/null) || { wall=0 user=0 sys=0; }
  rows+=("$(awk -v n="$name" -v w="$wall" -v u="$user" -v s="$sys" -v rc="$rc" \
    'BEGIN { printf "%-10s %7.1f min wall %7.1f CPU-min  exit %d", n, w / 60, (u + s) / 60, rc }')")
  if [ "$rc" -ne 0 ]; then
    failed=1
    echo "$name failed; the end of its output:" >&2
    tail -30 "$work/$name.log" >&2
  fi
  return "$rc"
}

start=$(date +%s)
phase set-up make deps "$@" &&
  phase configure make configure "$@" &&
  phase build make build "$@" &&
  phase tests make test "$@"
echo
echo "A fresh clone's make test on $(nproc) processors available ($*):"
printf '  %s\n' "${rows[@]}"
echo "  in all     $(( ($(date +%s) - start) / 60 )) min $(( ($(date +%s) - start) % 60 )) s"
[ -f "$work/project/build/Testing/Temporary/LastTest.log" ] &&
  grep -E "tests passed|tests failed" "$work/tests.log" | tail -1 | sed 's/^/  /'
exit "$failed"
