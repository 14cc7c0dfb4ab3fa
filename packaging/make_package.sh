#!/bin/sh
# Makes the release package of a build (make package; docs/updates.md):
# the version's files as `cmake --install` lays them out, the program stamped
# with the release's version, update feed and key and stripped of its debug
# information, the tar.gz, its minisign signature and the latest.json naming
# both. The build is only read: two packages of one build cost no compiling.
#
#   make_package.sh --build-dir DIR --signing-key FILE [--out-dir DIR]
#                   [--version V] [--feed URL] [--public-key FILE] [--base-url URL] [--notes TEXT]
#
# The signing key is the minisign secret key, given to this command and kept
# nowhere in the tree. Version, feed and public key default to the build's.
set -eu

fail() {
  printf 'make package: %s\n' "$1" >&2
  exit 1
}

build_dir="" key="" out_dir="" version="" feed="" public_key="" base_url="" notes=""
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || fail "$1 needs a value."
  case "$1" in
    --build-dir) build_dir=$2 ;;
    --signing-key) key=$2 ;;
    --out-dir) out_dir=$2 ;;
    --version) version=$2 ;;
    --feed) feed=$2 ;;
    --public-key) public_key=$2 ;;
    --base-url) base_url=$2 ;;
    --notes) notes=$2 ;;
    *) fail "unknown option $1." ;;
  esac
  shift 2
done
[ -n "$build_dir" ] || fail "--build-dir is missing."
[ -n "$key" ] || fail "no signing key: give the minisign secret key file, as in make package SIGNING_KEY=~/zelt.key."
[ -f "$key" ] || fail "the signing key $key does not exist."
[ -x "$build_dir/zelt" ] || fail "$build_dir holds no built program zelt: build it first."
for tool in cmake objcopy readelf ldd dpkg-query minisign tar base64 truncate python3; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (scripts/deps.sh installs it)."
done
here=$(cd "$(dirname "$0")" && pwd)
out_dir=${out_dir:-$build_dir/release}
mkdir -p "$out_dir"
# The tar below runs inside the staging folder: every folder given relative to
# where the command was started (make's defaults are) becomes absolute first.
build_dir=$(cd "$build_dir" && pwd)
out_dir=$(cd "$out_dir" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage="$work/stage"
cmake --install "$build_dir" --prefix "$stage" >/dev/null
program="$stage/bin/zelt-app"

# The stamp's record: "name=value" lines, NUL bytes to its fixed size.
objcopy -O binary --only-section=.zelt_stamp "$program" "$work/stamp.old"
stamp_size=$(wc -c <"$work/stamp.old")
[ "$stamp_size" -gt 0 ] || fail "the program carries no build stamp."
stamped() { tr '\0' '\n' <"$work/stamp.old" | sed -n "s/^$1=//p"; }
version=${version:-$(stamped version)}
feed=${feed:-$(stamped update_feed)}
if [ -n "$public_key" ]; then
  [ -f "$public_key" ] || fail "the public key $public_key does not exist."
  pubkey=$(base64 -w0 <"$public_key")
else
  pubkey=$(stamped update_pubkey)
fi

printf '%s\n' "$version" | grep -Eqx '(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)(-[0-9A-Za-z.-]+)?(\+[0-9A-Za-z.-]+)?' ||
  fail "the version \"$version\" is not a semantic version such as 0.3.5."
[ -n "$feed" ] || fail "no update feed: give FEED=https://…/latest.json, or configure the build with -DZELT_UPDATE_FEED."
case "$feed" in
  https://*.json | http://127.0.0.1[:/]*.json | http://localhost[:/]*.json) ;;
  *) fail "the update feed $feed is not an https address of a .json file." ;;
esac
[ -n "$pubkey" ] || fail "no update key: give UPDATE_PUBKEY=zelt.pub, or configure the build with -DZELT_UPDATE_PUBKEY."
base_url=${base_url:-${feed%/*}}
base_url=${base_url%/}

printf 'version=%s\nupdate_feed=%s\nupdate_pubkey=%s\n' "$version" "$feed" "$pubkey" >"$work/stamp.new"
[ "$(wc -c <"$work/stamp.new")" -lt "$stamp_size" ] || fail "the version, feed and key do not fit the build stamp."
truncate -s "$stamp_size" "$work/stamp.new"
objcopy --strip-debug --update-section .zelt_stamp="$work/stamp.new" "$program"
said=$("$stage/bin/zelt" --version) || fail "the stamped program does not start."
[ "$said" = "Zelt $version" ] || fail "the stamped program says \"$said\"."

# Every library the package's code links must come from a listed Debian
# package: the list is what the program checks at start and docs/updates.md names.
listed=" $(grep -v -e '^#' -e '^[[:space:]]*$' "$here/runtime-packages" | tr '\n' ' ') "
libraries=$(find "$stage" -name '*.so*' -type f)
# shellcheck disable=SC2086 # the paths of the libraries, none with a blank
needed=$(python3 "$here/needed_packages.py" "$program" $libraries) || fail "the libraries the program needs cannot all be told."
unlisted=""
for package in $needed; do
  case "$listed" in *" $package "*) ;; *) unlisted="${unlisted:+$unlisted, }$package" ;; esac
done
[ -z "$unlisted" ] || fail "packaging/runtime-packages does not list $unlisted, which the program needs: add them there and to docs/updates.md."

target="linux-$(uname -m)"
name="zelt-$version-$target.tar.gz"
package="$out_dir/$name"
# shellcheck disable=SC2046 # the top-level names, none with a blank
(cd "$stage" && tar --sort=name --owner=0 --group=0 --numeric-owner -czf "$package" $(ls -A))
# minisign's own trusted comment names the file, which the updater requires.
minisign -S -s "$key" -m "$package" -x "$package.minisig" >/dev/null ||
  { rm -f "$package" "$package.minisig"; fail "minisign could not sign the package."; }
printf '%s' "$pubkey" | base64 -d >"$work/update.pub" 2>/dev/null || fail "the update key is not Base64."
if ! minisign -V -q -p "$work/update.pub" -m "$package" -x "$package.minisig" >/dev/null 2>&1; then
  rm -f "$package" "$package.minisig"
  fail "the signing key does not belong to the update key the program carries, so no installed copy would take this package."
fi

python3 - "$out_dir/latest.json" "$version" "$notes" "$target" "$base_url/$name" "$package.minisig" <<'PY'
import base64, datetime, json, sys
out, version, notes, target, url, signature = sys.argv[1:]
feed = {"version": version}
if notes:
    feed["notes"] = notes
feed["pub_date"] = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
with open(signature, "rb") as f:
    feed["platforms"] = {target: {"url": url, "signature": base64.b64encode(f.read()).decode()}}
with open(out, "w") as f:
    json.dump(feed, f, indent=2)
    f.write("\n")
PY
printf '%s\n%s\n%s\n' "$package" "$package.minisig" "$out_dir/latest.json"
