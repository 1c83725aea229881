#!/usr/bin/env bash
# Installs what is missing, builds Norvanta and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -G Ninja -DNORVANTA_TESTS=OFF
cmake --build build -j "$(nproc)" --target norvanta
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Norvanta is a desktop program and needs a display (DISPLAY or WAYLAND_DISPLAY is not set)." >&2
  exit 1
fi
exec build/ui/norvanta
