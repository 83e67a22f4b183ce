#!/bin/sh
# Fuzzes the installer's XML wrapper over the platform's DOM document for a bounded time: any
# bytes parsed plainly and validating, each failure checked to be the parser's own exception,
# each success walked and written out. Usage: scripts/fuzz-xml.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" setupcore_xml_fuzz installer/core/tests/xml_fuzz_corpus 65536 "$@"
