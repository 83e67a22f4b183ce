// The PDF maker's diagnostic line.
#include "FmtLibPdfDiag.h"

#include <cstdarg>
#include <cstdio>

void FmtLibPdfDiag(const char* format, ...) {
    std::fflush(stderr);
    std::fputs("<$FMTL_PDF$>", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fflush(stderr);
}
