#!/usr/bin/env bash
# Installs the Debian packages the build, the application and the tests need.
# Idempotent: only missing packages are installed.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache git
  libsqlite3-dev nlohmann-json3-dev libfmt-dev uuid-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libbrotli-dev libcurl4-openssl-dev libcpp-httplib-dev libsodium-dev minisign
  libarchive-dev libarchive-tools libzip-dev libgit2-dev libsecret-1-dev
  libqpdf-dev qpdf poppler-utils libexpat1-dev libre2-dev
  libgsf-1-dev python3-xlwt
  libgtk-3-dev libwebkit2gtk-4.1-dev libx11-dev webkit2gtk-driver
  xvfb xauth jwm dbus-x11 dbus-daemon dbus-bin gnome-keyring libglib2.0-bin openssl xdg-utils libxtst-dev libatspi2.0-dev at-spi2-core
  nodejs npm
  libicu-dev libonig-dev python3-onnx
  libpng-dev libjpeg62-turbo-dev libwebp-dev zlib1g-dev
  libexif-dev libheif-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node.js may come from elsewhere than Debian (a newer build already on the PATH).
if command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1; then
  filtered=()
  for p in "${missing[@]}"; do [[ "$p" == nodejs || "$p" == npm ]] || filtered+=("$p"); done
  missing=("${filtered[@]}")
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
