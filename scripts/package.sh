#!/usr/bin/env bash
# Builds Kavelo into build/ and packs it as a Debian package,
# build/kavelo_<version>_<architecture>.deb, whose dependencies
# dpkg-shlibdeps reads from the programs. Prints the package's path.
#   scripts/package.sh --windows   the portable zip for Windows instead,
#                                  build-windows/kavelo-<version>-windows-x86_64.zip
set -euo pipefail
if [ "${1:-}" = "--windows" ]; then
  exec "$(dirname "$0")/package_windows.sh"
fi
source "$(dirname "$0")/setup.sh"
kavelo_packages+=(dpkg-dev file)
kavelo_install_packages
kavelo_build
cd "$KAVELO_BUILD"
rm -f kavelo_*.deb
# CPack's progress goes to a log, shown only on failure.
log="$(mktemp)"
if ! cpack -G DEB >"$log" 2>&1; then
  cat "$log" >&2
  rm -f "$log"
  exit 1
fi
rm -f "$log"
ls "$KAVELO_BUILD"/kavelo_*.deb
