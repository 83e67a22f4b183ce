#!/bin/sh
# Fuzzes the simulated device's loading of image files given to it as paper (PNM and PNG) for a
# bounded time. Usage: scripts/fuzz-device-images.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" m714e_device_image_fuzz outside/device/tests/image_fuzz_corpus 65536 "$@"
