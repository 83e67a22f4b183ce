// The PDF parser's status codes and its one way of failing: rst_pdf::fail throws a Failure that
// the entry operation in progress catches, so no C++ frame is ever jumped over.
#pragma once

namespace rst_pdf {

enum Code : int {
    kOk = 0,
    kSyntax = 1,
    kType = 2,
    kValue = 3,
    kOverflow = 4,
    kUnderflow = 5,
    kLine = 6,
    kMissing = 7,
    kIO = 11,
    kMemory = 13,
    kInflate = 14,
    kRotate = 16,
    kUnsupported = 20,
};

struct Failure {
    int code;
};

[[noreturn]] inline void fail(int code) { throw Failure{code}; }

}  // namespace rst_pdf
