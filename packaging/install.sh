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
set -eu

identifier=dev.zelt.desktop
root="$HOME/.local/lib/zelt"
bin_dir="$HOME/.local/bin"
data_home="${XDG_DATA_HOME:-$HOME/.local/share}"
case "$data_home" in /*) ;; *) data_home="$HOME/.local/share" ;; esac
config_home="${XDG_CONFIG_HOME:-$HOME/.config}"
case "$config_home" in /*) ;; *) config_home="$HOME/.config" ;; esac
entry="$data_home/applications/$identifier.desktop"
icon="$data_home/icons/hicolor/scalable/apps/$identifier.svg"

fail() {
  printf '%s\n' "$1" >&2
  exit 1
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

uninstall() {
  rm -f "$entry" "$icon"
  if [ -f "$config_home/mimeapps.list" ]; then
    sed -i "/^x-scheme-handler\/zelt=$identifier\.desktop;\{0,1\}\$/d" "$config_home/mimeapps.list"
  fi
  if [ -L "$bin_dir/zelt" ] && [ "$(readlink "$bin_dir/zelt")" = "$root/current/bin/zelt" ]; then
    rm -f "$bin_dir/zelt"
  fi
  rm -rf "$root"
  refresh_desktop_database
  printf 'Zelt is uninstalled. Its data stays in %s.\n' "$data_home/$identifier"
}

install_package() {
  package="$1"
  [ -f "$package" ] || fail "There is no release package $package."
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
  if [ -e "$bin_dir/zelt" ] && [ ! -L "$bin_dir/zelt" ]; then
    printf 'Left %s as it is: it is not a link to Zelt.\n' "$bin_dir/zelt" >&2
  else
    ln -sfn "$root/current/bin/zelt" "$bin_dir/zelt"
  fi
  ln -sfn "$root/current/share/icons/hicolor/scalable/apps/$identifier.svg" "$icon"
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
