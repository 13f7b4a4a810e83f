#!/usr/bin/env bash
# Installs the Debian packages that building and testing need; quiet when all are present.
# Usage: scripts/install-deps.sh [extra-package ...]
set -euo pipefail

# CMake packages and what provides them: GTest (libgtest-dev, googletest), Qt6 Widgets, Test
# and Core (qt6-base-dev, with libgl-dev for its OpenGL headers), SQLite3 (libsqlite3-dev),
# Python3 Interpreter (python3, which makes the manual pages), Threads (libc6-dev: the C library's
# POSIX threads, which the frame's worker, the export's writer thread and the fuzz targets use;
# find_package(Threads) in catalog/, export/ and fuzz/).
# Desktop integration and packaging: desktop-file-utils, appstream and shared-mime-info check
# and build the desktop files, groff-base and man-db render the manual pages, dpkg-dev and file
# let CPack compute the package's dependencies. SQLite (library and shell) and the PostgreSQL
# server serve the saving of recovered data and its tests; libpq-dev (the PostgreSQL client
# library) loads recovered data straight into a server. libssl-dev (OpenSSL's libcrypto) decrypts
# files encrypted with a password, zlib1g-dev inflates the compressed attachments. bash-completion
# runs the command line's completion script in its test. libicu-dev: ICU, whose collation keys
# the viewer's text sort makes (app/CollationKeys.cpp; find_package(ICU) in app/).
packages=(cmake ninja-build g++ libc6-dev make pkg-config libgtest-dev googletest qt6-base-dev libgl-dev python3 locales
          desktop-file-utils appstream shared-mime-info groff-base man-db dpkg-dev file
          libsqlite3-dev sqlite3 postgresql libpq-dev bash-completion libssl-dev zlib1g-dev libicu-dev "$@")

# The value-format tests run under a locale with a decimal comma, to show that no text
# follows the process locale.
test_locale=de_DE.UTF-8

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "Generating locale: $test_locale"
  $SUDO localedef -i de_DE -f UTF-8 "$test_locale"
fi
