#!/bin/sh
# Installs the Debian packages that building and testing Folivo needs, if any are missing.
set -e
# Xvfb with a window manager and a tray host for the tests of the window shell.
PKGS="cmake make g++ pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev libbenchmark-dev xvfb xauth util-linux strace poppler-utils libx11-dev libxcb1-dev xdotool x11-utils openbox trayer desktop-file-utils"
[ -n "$FV_WITH_FUZZ" ] && PKGS="$PKGS clang libclang-rt-14-dev"
missing=""
for p in $PKGS; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing missing packages:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
