// The PDF maker's diagnostic output: every failure of an FmtLibPdf function leaves one line on
// the runtime library's standard error stream.
#pragma once

// Writes "<$FMTL_PDF$>" and the formatted message, flushing before and after so that the line
// stands whole between the caller's own output. The messages name the check that failed, never
// a password, a key or data bytes.
void FmtLibPdfDiag(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
