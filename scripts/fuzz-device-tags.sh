#!/bin/sh
# Fuzzes the simulated device's tag-message face (any datagram a PC sends to UDP 1202: its
# elements, the authorisation it keeps one line a user in its folder's file) for a bounded time,
# seeded with outside/device/tests/tag_fuzz_corpus (and the crashers kept). The body's folder
# names one hash round, as the product's 100,000 would allow a few inputs a second.
# Usage: scripts/fuzz-device-tags.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" m714e_device_tag_fuzz outside/device/tests/tag_fuzz_corpus 1472 "$@"
