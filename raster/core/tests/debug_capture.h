// Captures the debugger output lines the raster library's messager sends during a test.
#pragma once

#include <string>
#include <vector>

class DebugCapture {
public:
    DebugCapture();
    ~DebugCapture();
    // Lines received so far, without their line ends.
    std::vector<std::string> lines() const;
};
