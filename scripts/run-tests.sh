#!/bin/sh
# Runs the whole suite through ctest. Tests that need a real X server get one
# from Xvfb started here; everything else runs on the offscreen platform.
set -e
BUILD=${1:-build}
JOBS=${2:-2}
XVFB_PID=""
cleanup() { [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true; }
trap cleanup EXIT INT TERM
if command -v Xvfb >/dev/null 2>&1; then
    for n in 91 92 93 94 95 96 97 98 99; do
        if [ ! -e "/tmp/.X$n-lock" ]; then
            Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
            XVFB_PID=$!
            export FV_TEST_DISPLAY=":$n"
            break
        fi
    done
fi
cd "$BUILD"
ctest --output-on-failure -j"$JOBS"
