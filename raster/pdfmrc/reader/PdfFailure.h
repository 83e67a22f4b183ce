// The PDF parser's status codes and its one way of failing: rst_pdf::fail throws a Failure that
// the entry operation in progress catches, so no C++ frame is ever jumped over. A failure also
// leaves its cause as a text: where the parser was (the places named by the Where guards in
// effect, outermost first) and what it found, kept for rst_pdf_reader_reason.
#pragma once

#include <string_view>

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

// Throws the code; the cause is the places in effect and `why` (printf-style), or, without
// one, what the code stands for.
[[noreturn]] void fail(int code);
[[noreturn]] void fail_because(int code, const char* why, ...) __attribute__((format(printf, 2, 3)));

// A place the parser is in while the guard lives ("page 12", "object 7 at 3456"), part of the
// cause of any failure meanwhile. Places beyond the first few are not named.
class Where {
public:
    Where(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // "object <number> at <offset>", written out only when a failure names it: the place every
    // reference resolved takes.
    Where(int number, long offset);
    // Tags for the two forms below, so that no printf-style call takes either by conversion.
    struct Numbered {
        int number;
    };
    struct Named {
        std::string_view text;
    };
    // "<label> <number>" ("page 12"), written out only when a failure names it.
    Where(const char* label, Numbered n);
    // "<label><text>" ("image /Im1"), the text cut where the place's room ends.
    Where(const char* label, Named n);
    ~Where();
    Where(const Where&) = delete;
    Where& operator=(const Where&) = delete;
};

// The cause of the last failure thrown, or of a code an entry returned without one (note_reason);
// empty after forget_failure.
const char* failure_reason();
void forget_failure();
void note_reason(const char* why);

}  // namespace rst_pdf
