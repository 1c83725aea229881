#!/usr/bin/env bash
# Installs what is missing, builds Norvanta and runs every test: the normal build
# (offscreen, then under Xvfb with openbox and trayer), then the address+undefined
# and thread sanitizer builds of the core parts, then a short run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh

JOBS=$(nproc)
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -G Ninja -DNORVANTA_TESTS=ON -DNORVANTA_BENCH=ON
cmake --build build -j "$JOBS"
# Window tests on Qt's offscreen platform; then those that need a window manager and
# a tray host, on a desktop of their own (a full-HD screen and a 1366x768 one).
ctest --test-dir build --output-on-failure -j "$JOBS" --timeout 600 -LE desktop
tests/desktop/with-desktop.sh ctest --test-dir build --output-on-failure --timeout 600 -L '^desktop$'
DESKTOP_SIZE=1366x768x24 tests/desktop/with-desktop.sh \
  ctest --test-dir build --output-on-failure --timeout 600 -L '^desktop-small$' --no-tests=ignore

for san in address thread; do
  # The ONVIF client has no threads of its own; it runs under the address sanitizer only.
  with_onvif=OFF
  [ "$san" = address ] && with_onvif=ON
  cmake -S . -B "build-$san" -G Ninja -DNORVANTA_TESTS=ON -DNORVANTA_CORE_ONLY=ON \
        -DNORVANTA_CORE_WITH_ONVIF=$with_onvif -DNORVANTA_SANITIZE=$san -DCMAKE_BUILD_TYPE=Debug
  cmake --build "build-$san" -j "$JOBS"
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1" \
    ctest --test-dir "build-$san" --output-on-failure -j "$JOBS" --timeout 900
done

if command -v clang++ >/dev/null; then
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
        -DNORVANTA_TESTS=OFF -DNORVANTA_CORE_ONLY=ON -DNORVANTA_CORE_WITH_ONVIF=ON -DNORVANTA_FUZZ=ON
  cmake --build build-fuzz -j "$JOBS"
  for f in build-fuzz/fuzz/fuzz_*; do
    [ -x "$f" ] || continue
    echo "fuzzing $(basename "$f") for ${FUZZ_SECONDS:-20} s"
    "$f" -max_total_time="${FUZZ_SECONDS:-20}" -print_final_stats=0 >/dev/null 2>"$f.log" \
      || { tail -n 40 "$f.log"; exit 1; }
  done
fi
echo "all tests passed"
