#!/bin/sh
# Installs a Zelt release package for this user, in the layout its updater
# keeps up:
#   ~/.local/lib/zelt/versions/<version>/   the package's files
#   ~/.local/lib/zelt/current -> versions/<version>
#   ~/.local/bin/zelt -> ~/.local/lib/zelt/current/bin/zelt
#   ~/.local/share/applications/dev.zelt.desktop.desktop   (the program writes it)
#   ~/.local/share/icons/hicolor/scalable/apps/dev.zelt.desktop.svg -> the current version's
#
#   sh install.sh zelt-<version>-linux-<arch>.tar.gz   installs that release
#   sh install.sh --uninstall                         takes it all away; the data stays
#
# It makes only the paths above and never replaces or removes one it did not
# make (another program's link, a file of the person's): those it leaves and
# names.
set -eu

identifier=dev.zelt.desktop
root="$HOME/.local/lib/zelt"
bin_dir="$HOME/.local/bin"
data_home="${XDG_DATA_HOME:-$HOME/.local/share}"
case "$data_home" in /*) ;; *) data_home="$HOME/.local/share" ;; esac
config_home="${XDG_CONFIG_HOME:-$HOME/.config}"
case "$config_home" in /*) ;; *) config_home="$HOME/.config" ;; esac
cache_home="${XDG_CACHE_HOME:-$HOME/.cache}"
case "$cache_home" in /*) ;; *) cache_home="$HOME/.cache" ;; esac
entry="$data_home/applications/$identifier.desktop"
icon="$data_home/icons/hicolor/scalable/apps/$identifier.svg"

fail() {
  printf '%s\n' "$1" >&2
  exit 1
}

# Says that a path was left as it is, and why.
leave() {
  printf 'Left %s as it is: %s.\n' "$1" "$2"
}

# Whether the path is a link to exactly this target.
links_to() {
  [ -L "$1" ] && [ "$(readlink "$1")" = "$2" ]
}

# Makes the link unless something else is there already, which is left.
place_link() {
  if links_to "$1" "$2"; then return 0; fi
  if [ -e "$1" ] || [ -L "$1" ]; then
    leave "$1" "Zelt did not make it"
    return 0
  fi
  ln -s "$2" "$1"
}

# Removes the link when it is the one install made; anything else is left.
remove_link() {
  if links_to "$1" "$2"; then
    rm -f "$1"
  elif [ -e "$1" ] || [ -L "$1" ]; then
    leave "$1" "Zelt did not make it"
  fi
}

# Versions no process runs from, other than the ones to keep.
remove_old_versions() {
  running=" "
  versions=$(readlink -f "$root/versions")
  for exe in /proc/[0-9]*/exe; do
    target=$(readlink "$exe" 2>/dev/null) || continue
    case "$target" in "$versions/"*) running="$running$(printf '%s' "${target#"$versions/"}" | cut -d/ -f1) " ;; esac
  done
  for folder in "$root/versions/"* "$root/versions/".incoming-*; do
    [ -e "$folder" ] || continue
    name=${folder##*/}
    case " $* $running" in *" $name "*) continue ;; esac
    rm -rf "$folder"
  done
}

# The applications folder's cache of scheme handlers, where the tool is installed.
refresh_desktop_database() {
  if command -v update-desktop-database >/dev/null 2>&1; then
    update-desktop-database -q "$data_home/applications" 2>/dev/null || true
  fi
}

# The desktop entry the program writes names the program of this installation.
remove_entry() {
  [ -e "$entry" ] || [ -L "$entry" ] || return 0
  if [ -f "$entry" ] && [ ! -L "$entry" ] && grep -q '^MimeType=x-scheme-handler/zelt;$' "$entry" &&
    grep '^Exec=' "$entry" | grep -qF "$root/current/bin/zelt"; then
    rm -f "$entry"
  else
    leave "$entry" "it starts another copy of Zelt"
  fi
}

# What install put in the root: the versions, the current link and the
# leftovers of an install or update cut short. The root itself goes when
# nothing else is in it; a root that is a link stays, with what it leads to.
remove_installation() {
  [ -d "$root" ] || return 0
  exec 9<"$root"
  flock -x 9
  if [ -L "$root/current" ]; then
    case "$(readlink "$root/current")" in versions/*) rm -f "$root/current" ;; *) leave "$root/current" "Zelt did not make it" ;; esac
  elif [ -e "$root/current" ]; then
    leave "$root/current" "Zelt did not make it"
  fi
  if [ -L "$root/versions" ]; then
    leave "$root/versions" "it is a link Zelt did not make"
  else
    rm -rf "$root/versions"
  fi
  for leftover in "$root"/.current-* "$root"/.download-*; do
    if [ -e "$leftover" ] || [ -L "$leftover" ]; then rm -rf "$leftover"; fi
  done
  exec 9<&-
  if [ -L "$root" ]; then
    leave "$root" "it is a link Zelt did not make (the versions it held are removed)"
  elif ! rmdir "$root" 2>/dev/null; then
    leave "$root" "it holds files Zelt did not put there"
  fi
}

# The window's web engine keeps its caches in a folder named after the
# program; what it put there goes, and the folder with it when nothing else
# is in it. ONNX Runtime's own folder, which Zelt no longer lets it make,
# may be another program's as well, so it is only named.
remove_caches() {
  web_cache="$cache_home/zelt"
  if [ -d "$web_cache" ] && [ ! -L "$web_cache" ]; then
    rm -rf "$web_cache/WebKitCache" "$web_cache/CacheStorage"
    rmdir "$web_cache" 2>/dev/null || leave "$web_cache" "it holds files Zelt did not put there"
  fi
  runtime_folder="$cache_home/Microsoft/DeveloperTools/.onnxruntime"
  if [ -e "$runtime_folder" ]; then
    leave "$runtime_folder" "ONNX Runtime makes it for every program that uses it, so it may not be Zelt's alone"
  fi
}

uninstall() {
  remove_entry
  remove_link "$icon" "$root/current/share/icons/hicolor/scalable/apps/$identifier.svg"
  if [ -f "$config_home/mimeapps.list" ]; then
    sed -i "/^x-scheme-handler\/zelt=$identifier\.desktop;\{0,1\}\$/d" "$config_home/mimeapps.list"
  fi
  remove_link "$bin_dir/zelt" "$root/current/bin/zelt"
  remove_installation
  remove_caches
  refresh_desktop_database
  printf 'Zelt is uninstalled. Its data stays in %s, and the window'"'"'s settings and your model folder in %s.\n' \
    "$data_home/$identifier" "$data_home/zelt"
}

install_package() {
  package="$1"
  [ -f "$package" ] || fail "There is no release package $package."
  # The desktop entry names the program by its path, which an entry cannot
  # hold with control characters, a percent sign or bytes that are not UTF-8.
  if [ "$(printf '%sx' "$root" | tr -d '[:cntrl:]%')" != "${root}x" ] ||
    ! printf '%s' "$root" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1; then
    fail "Zelt cannot be installed under $HOME: its path holds characters that a desktop entry cannot name (control characters, a percent sign, or bytes that are not UTF-8). Nothing was installed."
  fi
  if [ -e "$root/current" ] && [ ! -L "$root/current" ]; then
    fail "$root/current is not the link an installation of Zelt keeps, so Zelt did not make it. Nothing was installed."
  fi
  mkdir -p "$root/versions"
  # The updater's lock: no update of a running copy switches versions meanwhile.
  exec 9<"$root"
  flock -x 9
  staging=$(mktemp -d "$root/versions/.incoming-XXXXXXXX")
  trap 'rm -rf "$staging"' EXIT
  tar -xzf "$package" -C "$staging" --no-same-owner --no-same-permissions 2>/dev/null ||
    fail "$package is not a Zelt release package (a gzip-compressed tar). Nothing was installed."
  [ -x "$staging/bin/zelt" ] || fail "$package holds no program bin/zelt, so it is not a Zelt release package. Nothing was installed."
  # The program says its version, after checking that what it needs is installed.
  said=$("$staging/bin/zelt" --version) || fail "Nothing was installed."
  version=${said#Zelt }
  case "$version" in
    "" | *[!0-9A-Za-z.+-]*) fail "$package does not tell its version. Nothing was installed." ;;
  esac

  # Beside a version of the same name that is already there, as the updater does.
  name=$version
  n=2
  while [ -e "$root/versions/$name" ] || [ -L "$root/versions/$name" ]; do
    name="$version~$n"
    n=$((n + 1))
  done
  mv "$staging" "$root/versions/$name"
  trap - EXIT
  previous=$(readlink "$root/current" 2>/dev/null || true)
  # The one step that switches versions: a new link renamed over the old one.
  ln -s "versions/$name" "$root/.current-$$"
  mv -T "$root/.current-$$" "$root/current"
  remove_old_versions "$name" "${previous##*/}"

  mkdir -p "$bin_dir" "${icon%/*}"
  place_link "$bin_dir/zelt" "$root/current/bin/zelt"
  place_link "$icon" "$root/current/share/icons/hicolor/scalable/apps/$identifier.svg"
  "$root/current/bin/zelt" --register-desktop-entry
  refresh_desktop_database

  printf 'Zelt %s is installed. Start it from the applications menu, or with %s.\n' "$version" "$bin_dir/zelt"
  case ":$PATH:" in
    *":$bin_dir:"*) ;;
    *) printf '%s is not on your PATH yet: Debian adds it at your next login.\n' "$bin_dir" ;;
  esac
}

case "${1:-}" in
  --uninstall) uninstall ;;
  "" | -*) fail "Usage: sh install.sh zelt-<version>-linux-<arch>.tar.gz, or sh install.sh --uninstall" ;;
  *) install_package "$1" ;;
esac
