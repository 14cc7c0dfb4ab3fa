# Sourced by the measurement scripts: the process ids of a process and all its
# descendants, one line, the root first.
process_tree() {
  local pids="$1" all="" next p
  while [ -n "$pids" ]; do
    all="$all $pids"
    next=""
    for p in $pids; do next="$next $(pgrep -P "$p" | tr '\n' ' ')"; done
    pids="$(echo $next)"
  done
  echo $all
}
