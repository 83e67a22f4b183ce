#!/bin/sh
# Fuzzes the driver's copies of the device and PC-fax books (records as they are handed over,
# ordered, listed, searched and added from on a sheet of the M714e printer) for a bounded time.
# Usage: scripts/fuzz-drvui-book.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" drvui_book_fuzz driver/ui/tests/book_fuzz_corpus 65536 "$@"
