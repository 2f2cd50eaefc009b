#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, when any is missing.
set -euo pipefail
PKGS=(
  g++ cmake ninja-build pkg-config
  libsdl2-dev libsdl2-mixer-dev libglew-dev libgl1-mesa-dri libglx-mesa0 libx11-dev
  libbullet-dev librecast-dev libpugixml-dev libcurl4-openssl-dev libsqlite3-dev
  libglm-dev libstb-dev nlohmann-json3-dev libcli11-dev libcpp-httplib-dev libssl-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  liblitehtml-dev libbackward-cpp-dev libdw-dev libnotify-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core xvfb xauth
  imagemagick  # tools/make_remote.py writes the bundled JPEG pictures through convert
)
missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    SUDO=sudo
  else
    echo "error: packages missing (${missing[*]}); run as root or install them with apt-get" >&2
    exit 1
  fi
else
  SUDO=
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
