#!/usr/bin/env bash
# Starts the window five times (or $2 times) under Xvfb, each with a fresh data
# directory, and prints for each start and as medians: when the window was
# mapped, when the page's first frame was drawn and when the start page stood
# complete, all from the launch, and the web process's memory then; then, the
# window left idle for a few seconds, the resident memory of the whole process
# tree (the program and every process it started) and of the web process. The
# page writes its own marks to the web view's console ("[Zelt] start"); the
# window's mapping is seen with xwininfo. Usage: scripts/measure-start.sh [BUILD_DIR] [RUNS]
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-build}"
runs="${2:-5}"
exe="$(cd "$build" && pwd)/zelt"
[ -x "$exe" ] || { echo "measure-start: no executable at $exe (make build first)" >&2; exit 1; }

if [ -z "${ZELT_MEASURE_DISPLAY:-}" ]; then
  ZELT_MEASURE_DISPLAY=1 exec "$here/own-display.sh" "$0" "$build" "$runs"
fi

now_ms() { date +%s%3N; }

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
  local pids="$1" all="" next
  while [ -n "$pids" ]; do
    all="$all $pids"
    next=""
    for p in $pids; do next="$next $(pgrep -P "$p" | tr '\n' ' ')"; done
    pids="$(echo $next)"
  done
  for p in $all; do awk '/^VmRSS:/ { print $2 }' "/proc/$p/status" 2>/dev/null; done | awk '{ s += $1 } END { printf "%.0f", s / 1024 }'
}

# How long the window is left idle before its memory is read.
idle_seconds="${ZELT_IDLE_SECONDS:-5}"

results="$(mktemp)"
trap 'rm -f "$results"' EXIT
for run in $(seq 1 "$runs"); do
  home="$(mktemp -d -t zelt-start-XXXXXX)"
  launched=$(now_ms)
  HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
    ZELT_WEBVIEW_CONSOLE=1 "$exe" >"$home/out.log" 2>&1 &
  pid=$!
  mapped=""
  line=""
  for _ in $(seq 1 3000); do
    if [ -z "$mapped" ] && xwininfo -root -tree 2>/dev/null | grep -q '"Zelt"'; then mapped=$(now_ms); fi
    line="$(grep -m1 '\[Zelt\] start' "$home/out.log" || true)"
    [ -n "$line" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.01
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
    echo "run $run: the page did not report its start; its output:" >&2
    tail -20 "$home/out.log" >&2
    rm -rf "$home"
    continue
  fi
  echo "$launched ${mapped:-0} $memory $idle_tree $idle_web ${line#*\[Zelt\] start }" >>"$results"
  # The web process may still be writing its caches as it ends.
  rm -rf "$home" 2>/dev/null || { sleep 1; rm -rf "$home"; }
done

python3 - "$results" <<'EOF'
import json, statistics, sys
rows = []
for line in open(sys.argv[1]):
    launched, mapped, memory, idle_tree, idle_web, marks = line.split(" ", 5)
    marks = json.loads(marks)
    since = lambda at: (at - int(launched)) / 1000 if at else float("nan")
    mb = lambda text: float(text) if text != "?" else float("nan")
    rows.append({
        "window mapped": since(int(mapped)),
        "navigation": since(marks["navigation"]),
        "page loaded": since(marks["pageLoaded"]),
        "modules run": since(marks.get("boot")),
        "scripts run": since(marks["scriptsRun"]),
        "first frame": since(marks["firstFrame"]),
        "start page complete": since(marks["startPage"]),
        "web MB": mb(memory),
        "idle tree MB": mb(idle_tree),
        "idle web MB": mb(idle_web),
    })
if not rows:
    sys.exit("measure-start: no start reported")
names = list(rows[0])
print(f"{'start':<6}" + "".join(f"{n:>20}" for n in names))
for i, r in enumerate(rows, 1):
    print(f"{i:<6}" + "".join(f"{r[n]:>20.2f}" for n in names))
medians = {n: statistics.median(r[n] for r in rows) for n in names}
print(f"{'median':<6}" + "".join(f"{medians[n]:>20.2f}" for n in names))
print(f"goals: first frame within 1.2 s ({medians['first frame']:.2f} s), "
      f"start page complete within 1.5 s ({medians['start page complete']:.2f} s) of launch; seconds, "
      f"the window's mapping ({medians['window mapped']:.2f} s) is the floor of both; "
      f"idle process tree within 500 MB ({medians['idle tree MB']:.0f} MB, the web process {medians['idle web MB']:.0f} MB)")
EOF
