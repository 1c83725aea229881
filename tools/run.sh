#!/usr/bin/env bash
# Installs what is missing, builds Norvanta and starts it. Without a display the
# program says so and ends.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -G Ninja -DNORVANTA_TESTS=OFF
cmake --build build -j "$(nproc)" --target norvanta
exec build/ui/norvanta
