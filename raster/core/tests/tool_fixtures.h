// Image files made by outside tools (ImageMagick, netpbm, python3-pil) for the header reader
// and probe tests, and what python3-pil reads from them. Files live under the test's host root.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "thrown_status.h"

using FileBytes = std::vector<unsigned char>;

// A path under the test's host root.
std::string fixture_path(const std::string& name);

// Runs a shell command with OUT set to fixture_path(name) and returns the bytes it left there
// (empty when the command failed: the test then fails on it, never skips).
FileBytes make_fixture(const std::string& name, const std::string& command);

// A shell tail that rewrites the fixture in place: python3 runs code with the file's bytes as
// d (a bytearray) and struct, sys and zlib imported, then writes d back.
std::string python_patch(const std::string& code);


// Runs python3 with the program, sys.argv[1] being path, and returns what it printed.
std::string run_python(const std::string& program, const std::string& path);

// What python3-pil decodes from the file: the bytes of the first frame in the mode it opened
// (one byte per pixel for palette images), as hex, and its palette as `r g b ...` triples.
struct PilView {
    std::string mode;
    int width = 0, height = 0;
    FileBytes pixels;
    FileBytes palette;  // 3 bytes per entry, empty for modes without a palette
};
PilView pil_view(const std::string& path);
