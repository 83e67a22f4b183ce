#!/bin/sh
# Fuzzes the favourites import of the M714e printer's edit dialog (any bytes as the file a user
# picks) for a bounded time.
# Usage: scripts/fuzz-drvui-favorite-import.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" drvui_favorite_import_fuzz driver/ui/tests/favorite_import_fuzz_corpus 65536 "$@"
