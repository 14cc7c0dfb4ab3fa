#!/usr/bin/env bash
# Runs a command with a keychain of its own: a gnome-keyring-daemon (secrets
# only) on the current D-Bus session, unlocked with an empty password, whose
# HOME and data folders are temporary, so that no one's own login keyring is
# touched. Call it inside a private session (dbus-run-session). The keychain
# tests run (and must find the Secret Service) only where ZELT_TEST_KEYRING is set.
set -uo pipefail

tmp="$(mktemp -d -t zelt-keyring-XXXXXX)"
mkdir -p "$tmp/home" "$tmp/data" "$tmp/config" "$tmp/run"
chmod 700 "$tmp/run"
keyring_pid=""
cleanup() {
  if [ -n "$keyring_pid" ]; then
    kill "$keyring_pid" 2>/dev/null
    wait "$keyring_pid" 2>/dev/null
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

keyring_env=(HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/run")
# Whatever the bus starts on demand (a second keyring daemon, if anything asked
# for the Secret Service before ours took its name) sees the temporary folders too.
dbus-update-activation-environment "${keyring_env[@]}"

# The password line is empty: the daemon creates the login keyring unlocked.
printf '\n' | env "${keyring_env[@]}" gnome-keyring-daemon --foreground --unlock --components=secrets \
  >"$tmp/keyring.log" 2>&1 &
keyring_pid=$!

bus_query() {
  dbus-send --session --print-reply --dest="$1" "$2" "$3" "${@:4}" 2>/dev/null
}
# Ready once the daemon owns the Secret Service's name (asked of the bus itself,
# which starts nothing) and has its default collection; at most 10 s.
ready=""
for _ in $(seq 1 100); do
  if bus_query org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner \
       string:org.freedesktop.secrets | grep -q 'boolean true' &&
     bus_query org.freedesktop.secrets /org/freedesktop/secrets org.freedesktop.Secret.Service.ReadAlias \
       string:default | grep -q '/collection/'; then
    ready=1
    break
  fi
  kill -0 "$keyring_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$ready" ]; then
  echo "with-test-keyring: gnome-keyring-daemon did not answer; the keychain tests will fail" >&2
  cat "$tmp/keyring.log" >&2
fi

export ZELT_TEST_KEYRING=1
"$@"
status=$?
exit $status
