#!/bin/sh
# Installs the Debian packages that the build, the demo data and the tests need.
# Does nothing when they are all present; as non-root prints the apt-get line.
set -e
PKGS="cmake ninja-build g++ pkg-config git libgtest-dev libgmock-dev libbenchmark-dev libsdl2-dev libpng-dev libcairo2-dev libfreetype-dev fonts-dejavu-core espeak-ng sox libgsm1-dev xvfb xauth imagemagick"
missing=""
for p in $PKGS; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages:$missing"
    echo "run: sudo apt-get update && sudo apt-get install -y$missing"
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends $missing >/dev/null
