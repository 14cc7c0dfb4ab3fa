#!/usr/bin/env bash
# Starts the window five times (or $2 times) under Xvfb, each with a fresh data
# directory, and prints for each start and as medians when each step of the
# start was reached, from the launch: the program's main, its GTK application
# registered, the window opened and mapped, the set-up step done and the page's
# load begun (the program's own marks, ZELT_START_MARKS), then the page's
# navigation, its modules run, its first frame and the start page complete (the
# page's marks, "[Zelt] start" on the web view's console); then the web
# process's memory, and, the window left idle for a few seconds, the resident
# memory of the whole process tree (the program and every process it started)
# and of the web process; the last line gives the median time of each step
# from the one before it. Nothing polls the window while it starts: every time
# is a mark the program or the page wrote itself.
#
# Usage: scripts/measure-start.sh [BUILD_DIR | EXE[:EXE...]] [RUNS]
# With several executables (each beside a build's resources), they start in
# turn, one start of each per round, and each gets its own table: an A/B
# comparison under the same load. The machine's load is printed before and
# after. Environment given to the program passes through (for instance
# WEBKIT_DISABLE_COMPOSITING_MODE=1 to start without accelerated compositing).
# ZELT_MEASURE_WARM_CACHE=1 keeps one cache folder for all starts (below).
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/process_tree.sh"
target="${1:-build}"
runs="${2:-5}"

exes=()
if [ -d "$target" ]; then
  exes+=("$(cd "$target" && pwd)/zelt")
else
  IFS=':' read -r -a exes <<<"$target"
fi
for exe in "${exes[@]}"; do
  [ -x "$exe" ] || { echo "measure-start: no executable at $exe (make build first)" >&2; exit 1; }
done

if [ -z "${ZELT_MEASURE_DISPLAY:-}" ]; then
  ZELT_MEASURE_DISPLAY=1 exec "$here/own-display.sh" "$0" "$target" "$runs"
fi

now_ms() { local t=$EPOCHREALTIME; echo $(( ${t/./} / 1000 )); }

# The resident memory of the process's web process, in MB.
web_process_mb() {
  local parent=$1 child
  for child in $(pgrep -P "$parent"); do
    if [ "$(cat "/proc/$child/comm" 2>/dev/null)" = "WebKitWebProces" ]; then
      awk '/^VmRSS:/ { printf "%.0f", $2 / 1024 }' "/proc/$child/status"
      return
    fi
  done
  echo "?"
}

# The resident memory of a process and all its descendants, in MB.
tree_mb() {
  local p
  for p in $(process_tree "$1"); do awk '/^VmRSS:/ { print $2 }' "/proc/$p/status" 2>/dev/null; done | awk '{ s += $1 } END { printf "%.0f", s / 1024 }'
}

# How long the window is left idle before its memory is read.
idle_seconds="${ZELT_IDLE_SECONDS:-5}"

results="$(mktemp -d)"
# ZELT_MEASURE_WARM_CACHE=1: every start still gets a fresh home and data
# folder, but all share one cache folder (the user's ~/.cache: Mesa's compiled
# shaders among others), filled by a first round of starts that is not counted.
shared_cache=""
first_run=1
if [ -n "${ZELT_MEASURE_WARM_CACHE:-}" ]; then
  shared_cache="$(mktemp -d -t zelt-start-cache-XXXXXX)"
  first_run=0
fi
trap 'rm -rf "$results" ${shared_cache:+"$shared_cache"}' EXIT
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for run in $(seq "$first_run" "$runs"); do
  for i in "${!exes[@]}"; do
    exe="${exes[$i]}"
    home="$(mktemp -d -t zelt-start-XXXXXX)"
    launched=$(now_ms)
    HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="${shared_cache:-$home/cache}" \
      ZELT_WEBVIEW_CONSOLE=1 ZELT_START_MARKS=1 "$exe" >"$home/out.log" 2>&1 &
    pid=$!
    # Only the page's report is waited for, a tenth of a second at a time:
    # the times themselves are the marks in the output.
    line=""
    for _ in $(seq 1 600); do
      line="$(grep -m1 '\[Zelt\] start' "$home/out.log" || true)"
      [ -n "$line" ] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    memory="$(web_process_mb "$pid")"
    idle_tree="?"
    idle_web="?"
    if [ -n "$line" ]; then
      sleep "$idle_seconds"
      idle_tree="$(tree_mb "$pid")"
      idle_web="$(web_process_mb "$pid")"
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    if [ -z "$line" ]; then
      echo "run $run of $exe: the page did not report its start; its output:" >&2
      tail -20 "$home/out.log" >&2
      rm -rf "$home"
      continue
    fi
    if [ "$run" = 0 ]; then rm -rf "$home"; continue; fi
    native="$(awk '/^\[Zelt\] native / { printf "%s\"%s\": %s", sep, $3, $4; sep = ", " }' "$home/out.log")"
    echo "$launched $memory $idle_tree $idle_web {$native} ${line#*\[Zelt\] start }" >>"$results/$i"
    # The web process may still be writing its caches as it ends.
    rm -rf "$home" 2>/dev/null || { sleep 1; rm -rf "$home"; }
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

for i in "${!exes[@]}"; do
  [ -s "$results/$i" ] || { echo "measure-start: no start of ${exes[$i]} reported" >&2; continue; }
  echo
  echo "${exes[$i]}"
  python3 - "$results/$i" <<'EOF'
import json, math, statistics, sys
rows = []
for line in open(sys.argv[1]):
    launched, memory, idle_tree, idle_web, rest = line.split(" ", 4)
    native, page = rest.split("} ", 1)
    native, page = json.loads(native + "}"), json.loads(page)
    since = lambda at: (at - int(launched)) / 1000 if at else float("nan")
    mb = lambda text: float(text) if text != "?" else float("nan")
    rows.append({
        "main": since(native.get("main")),
        "registered": since(native.get("registered")),
        "window": since(native.get("window")),
        "mapped": since(native.get("mapped")),
        "set-up": since(native.get("set-up")),
        "load": since(native.get("load")),
        "navigation": since(page["navigation"]),
        "modules run": since(page.get("boot")),
        "first frame": since(page["firstFrame"]),
        "start page": since(page["startPage"]),
        "web MB": mb(memory),
        "idle tree MB": mb(idle_tree),
        "idle web MB": mb(idle_web),
    })
names = list(rows[0])
width = 13
print(f"{'start':<7}" + "".join(f"{n:>{width}}" for n in names))
for i, r in enumerate(rows, 1):
    print(f"{i:<7}" + "".join(f"{r[n]:>{width}.2f}" for n in names))
def median(n):
    values = [r[n] for r in rows if not math.isnan(r[n])]
    return statistics.median(values) if values else float("nan")
medians = {n: median(n) for n in names}
print(f"{'median':<7}" + "".join(f"{medians[n]:>{width}.2f}" for n in names))
# Each step's own time (from the mark before it), per start, then the median:
# steadier than the difference of the medians when starts vary.
# (the window's mapping comes from the display, beside the set-up: not a step)
times = [n for n in names[:names.index("start page") + 1] if n != "mapped"]
steps = {}
for before, n in zip(["launch"] + times, times):
    values = [r[n] - (r[before] if before != "launch" else 0) for r in rows]
    values = [v for v in values if not math.isnan(v)]
    steps[n] = statistics.median(values) if values else float("nan")
print(f"{'step':<7}" + "".join(f"{steps[n]:>{width}.2f}" if n in steps else " " * width for n in names[:len(times) + 1]))
print(f"goals: first frame within 1.2 s ({medians['first frame']:.2f} s), "
      f"start page complete within 1.5 s ({medians['start page']:.2f} s) of launch; "
      f"idle process tree within 500 MB ({medians['idle tree MB']:.0f} MB, the web process {medians['idle web MB']:.0f} MB)")
EOF
done
