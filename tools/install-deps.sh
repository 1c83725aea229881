#!/usr/bin/env bash
# Installs the Debian packages that Norvanta's build, program and tests need,
# and only those that are missing.
set -euo pipefail

PACKAGES=(
  # build
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  # program
  qt6-base-dev qt6-base-dev-tools libopencv-dev libgsoap-dev gsoap
  libjpeg-dev libcurl4-openssl-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev
  # test fixtures: RTSP server, FTP server, discovery namespace, screenshots
  libgstrtspserver-1.0-dev gir1.2-gst-rtsp-server-1.0 python3-gi
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav
  python3-pyftpdlib ffmpeg iproute2 util-linux xvfb xauth x11-utils imagemagick
  # the check that the platform layer declares no unused name
  python3
  # desktop tests: a real window manager and a tray host
  openbox trayer xdotool wmctrl
  # the dialog face, with the original dialog font's metrics
  fonts-dejavu-extra
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
