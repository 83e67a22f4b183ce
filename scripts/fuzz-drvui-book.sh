#!/bin/sh
# Fuzzes the driver's copies of the device and PC-fax books (records as they are handed over,
# ordered, listed, searched and added from on a sheet of the M714e printer) for a bounded time.
# Usage: scripts/fuzz-drvui-book.sh [seconds] [build dir]
# About 25 inputs a second, not 100: each input is a whole book put on a sheet of the M714e printer,
# listed, searched and added from, its first question drawn as a box; the box is drawn by the graphics
# engine pixel by pixel (a slow path of the platform layer, reported), and libFuzzer's bookkeeping over
# the features of the driver's user interface and the window layer takes most of the rest.
exec "$(dirname "$0")/fuzz-run.sh" drvui_book_fuzz driver/ui/tests/book_fuzz_corpus 65536 "$@"
