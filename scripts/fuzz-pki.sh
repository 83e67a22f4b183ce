#!/bin/sh
# Fuzzes the PKI layer's readers of outside bytes for a bounded time: certificates through the
# wrapper and its getters, CRLs, distinguished names both ways and the key-usage and
# basic-constraints decoders, seeded with raster/pdfmaker/tests/pki_fuzz_corpus (openssl-made
# certificates and CRLs, and the crashers kept). Usage: scripts/fuzz-pki.sh [seconds] [build dir]
exec "$(dirname "$0")/fuzz-run.sh" pki_fuzz raster/pdfmaker/tests/pki_fuzz_corpus 16384 "$@"
