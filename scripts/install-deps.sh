#!/usr/bin/env bash
# Installs the Debian packages that building and testing need; quiet when all are present.
# Usage: scripts/install-deps.sh [extra-package ...]
set -euo pipefail

# Desktop integration and packaging: desktop-file-utils, appstream and shared-mime-info check
# and build the desktop files, groff-base and man-db render the manual pages, dpkg-dev and file
# let CPack compute the package's dependencies.
packages=(cmake ninja-build g++ make pkg-config libgtest-dev googletest qt6-base-dev libgl-dev python3
          desktop-file-utils appstream shared-mime-info groff-base man-db dpkg-dev file "$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
