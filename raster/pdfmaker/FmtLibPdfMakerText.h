// The document writer's own emitting steps, shared by its file and page halves.
#pragma once

#include <cstdint>

#include "FmtLibPdfMaker.h"

// Formats a text in the writer's line and emits it unencrypted; -4 when it cannot be emitted.
int32_t FmtLibPdfMakerEmit(FmtLibPdfMakerParam* p, FmtLibPdfOutBuf* b, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;
// The same as data of object objno's stream, encrypted when the file is.
int32_t FmtLibPdfMakerEmitStream(FmtLibPdfMakerParam* p, FmtLibPdfOutBuf* b, int32_t objno, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 4, 5)))
#endif
    ;
// The empty last piece of object objno's stream, which closes its encryption.
int32_t FmtLibPdfMakerEndStream(FmtLibPdfMakerParam* p, FmtLibPdfOutBuf* b, int32_t objno);

// Copies up to `left` bytes of what the sign file holds ahead into the output, through the
// output path: 0 when none is left (the file is deleted after the last part), 5 while some is.
int32_t FmtLibPdfMakerCopySigned(FmtLibPdfMakerParam* p, FmtLibPdfOutBuf* b, int32_t& left, bool last);

// The steps' common refusals: a data error naming what is missing (-3), and a step that
// needs no image open (-2).
int32_t FmtLibPdfMakerDataError(const char* function, const char* what);
bool FmtLibPdfMakerImageOpen(const FmtLibPdfMakerParam* p);
int32_t FmtLibPdfMakerImageOpenError(const char* function, const FmtLibPdfMakerParam* p);
