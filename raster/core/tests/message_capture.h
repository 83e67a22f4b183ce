// Listens to the texts the raster library reports during a test: a messager of the test's own
// stands in the error context while the capture lives.
#pragma once

#include <memory>
#include <string>
#include <vector>

class RstMessager;

class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;
    // Texts received so far, one per report.
    std::vector<std::string> lines() const;
    // The status of each report, in the same order.
    std::vector<int> statuses() const;

private:
    std::unique_ptr<RstMessager> listener_;
    RstMessager* previous_;
};
