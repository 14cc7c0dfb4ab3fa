#!/bin/sh
# bin/zelt of a release: checks that the Debian packages the program needs are
# installed, then starts it. A missing library would otherwise stop the
# program before it could say why, with nothing shown on the desktop.
here=$(dirname "$(readlink -f "$0")")
list="$here/../share/zelt/runtime-packages"

say() {
  printf '%s\n' "$1" >&2
  # Started from the desktop's application list, nobody reads the error output.
  if [ ! -t 2 ]; then
    if command -v zenity >/dev/null 2>&1; then
      zenity --error --title=Zelt --no-wrap --text="$1" >/dev/null 2>&1 || true
    elif command -v notify-send >/dev/null 2>&1; then
      notify-send --urgency=critical Zelt "$1" >/dev/null 2>&1 || true
    fi
  fi
}

if [ -r "$list" ] && command -v dpkg-query >/dev/null 2>&1; then
  needed=$(grep -v -e '^#' -e '^[[:space:]]*$' "$list")
  # shellcheck disable=SC2086 # one name per word
  installed=" $(dpkg-query -W -f='${db:Status-Abbrev}${Package}\n' $needed 2>/dev/null | sed -n 's/^ii *//p' | tr '\n' ' ') "
  missing=""
  for package in $needed; do
    case "$installed" in
      *" $package "*) ;;
      *) missing="${missing:+$missing }$package" ;;
    esac
  done
  if [ -n "$missing" ]; then
    named=$(printf '%s' "$missing" | sed 's/ /, /g')
    say "Zelt cannot start: it needs Debian packages that are not installed: $named. Install them with: sudo apt install $missing"
    exit 1
  fi
fi

exec "$here/zelt-app" "$@"
