#!/usr/bin/env bash
# The idle window's memory, process by process. Starts the program under Xvfb
# with a fresh data directory, waits for the start page, leaves the window idle
# a few seconds, and reads each process of its tree (the program, the network
# process, the web process): RSS (what the tree's sum counts, shared libraries
# once per process), PSS (each shared page split between the processes that map
# it) and private dirty memory, the part no other process shares. Each start is
# made twice, alternating: as built and with accelerated compositing off
# (WEBKIT_DISABLE_COMPOSITING_MODE=1), which shows what GL drawn on the CPU
# (llvmpipe, on a machine without a GPU) costs. Prints each start and the
# medians. Usage: scripts/measure-idle-memory.sh [BUILD_DIR] [RUNS]
# ZELT_IDLE_SECONDS sets the idle time (10 s unless given); ZELT_MEMORY_VARIANTS
# the variants, words of the form NAME or NAME:VAR=VALUE+VAR=VALUE (by default
# "built no-compositing:WEBKIT_DISABLE_COMPOSITING_MODE=1").
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/process_tree.sh"
build="${1:-build}"
runs="${2:-3}"
exe="$(cd "$build" && pwd)/zelt"
[ -x "$exe" ] || { echo "measure-idle-memory: no executable at $exe (make build first)" >&2; exit 1; }

if [ -z "${ZELT_MEASURE_DISPLAY:-}" ]; then
  ZELT_MEASURE_DISPLAY=1 exec "$here/own-display.sh" "$0" "$build" "$runs"
fi

idle_seconds="${ZELT_IDLE_SECONDS:-10}"
variants="${ZELT_MEMORY_VARIANTS:-built no-compositing:WEBKIT_DISABLE_COMPOSITING_MODE=1}"
results="$(mktemp)"
trap 'rm -f "$results"' EXIT

# One line per process of the tree under $1: "name rss pss private_dirty" in kB.
read_tree() {
  local p
  for p in $(process_tree "$1"); do
    [ -r "/proc/$p/smaps_rollup" ] || continue
    awk -v name="$(cat "/proc/$p/comm")" '
      /^Rss:/ { rss = $2 } /^Pss:/ { pss = $2 } /^Private_Dirty:/ { dirty = $2 }
      END { gsub(/ /, "_", name); print name, rss, pss, dirty }' "/proc/$p/smaps_rollup"
  done
}

for run in $(seq 1 "$runs"); do
  for spec in $variants; do
    variant="${spec%%:*}"
    extra=()
    [ "$spec" != "$variant" ] && IFS=+ read -r -a extra <<<"${spec#*:}"
    home="$(mktemp -d -t zelt-idle-XXXXXX)"
    env "${extra[@]}" HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
      XDG_CACHE_HOME="$home/cache" ZELT_WEBVIEW_CONSOLE=1 "$exe" >"$home/out.log" 2>&1 &
    pid=$!
    started=""
    for _ in $(seq 1 3000); do
      grep -q '\[Zelt\] start' "$home/out.log" && { started=1; break; }
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.02
    done
    if [ -n "$started" ]; then
      sleep "$idle_seconds"
      read_tree "$pid" | sed "s/^/$variant $run /" >>"$results"
    else
      echo "start $run ($variant): the page did not report its start; its output:" >&2
      tail -20 "$home/out.log" >&2
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    rm -rf "$home" 2>/dev/null || { sleep 1; rm -rf "$home"; }
  done
done

python3 - "$results" "$idle_seconds" <<'EOF'
import collections, statistics, sys
rows = collections.defaultdict(lambda: collections.defaultdict(dict))
for line in open(sys.argv[1]):
    variant, run, name, rss, pss, dirty = line.split()
    short = {"WebKitWebProces": "web", "WebKitNetworkPr": "network"}.get(name, "main" if name == "zelt" else name)
    rows[variant][run][short] = tuple(int(v) / 1024 for v in (rss, pss, dirty))
if not rows:
    sys.exit("measure-idle-memory: no start reported")
print(f"idle {sys.argv[2]} s after the start page; MB (RSS / PSS / private dirty)")
for variant, starts in rows.items():
    names = sorted({n for s in starts.values() for n in s}, key=lambda n: ("main", "network", "web").index(n) if n in ("main", "network", "web") else 9)
    print(f"{variant}:")
    print(f"  {'':<8}" + "".join(f"{n:>22}" for n in names) + f"{'tree':>22}")
    print(f"  {'start':<8}" + "".join(f"{'RSS':>8}{'PSS':>7}{'priv':>7}" for n in names + ["tree"]))
    sums = collections.defaultdict(list)
    for run, procs in starts.items():
        tree = tuple(sum(p[i] for p in procs.values()) for i in range(3))
        cells = [procs.get(n, (float('nan'),) * 3) for n in names] + [tree]
        for n, c in zip(names + ["tree"], cells):
            sums[n].append(c)
        print(f"  {run:<8}" + "".join(f"{c[0]:>8.0f}{c[1]:>7.0f}{c[2]:>7.0f}" for c in cells))
    med = [tuple(statistics.median(c[i] for c in sums[n]) for i in range(3)) for n in names + ["tree"]]
    print(f"  {'median':<8}" + "".join(f"{c[0]:>8.0f}{c[1]:>7.0f}{c[2]:>7.0f}" for c in med))
    print(f"  goal: idle tree within 500 MB RSS ({med[-1][0]:.0f} MB; PSS {med[-1][1]:.0f} MB)")
EOF
