// The job-text writer the header and its items both write through: the text primitives in the
// job's encoding and the working record of one job header.
#pragma once

#include <windows.h>

#include <string>

#include "jobtext.h"
#include "textcodec.h"
#include "wtext.h"

struct JobCtx {
    DddHandle* description;
    DddReader* other;
    JobHeaderInput* input;
    char* buffer;
    DWORD capacity;
    DWORD pos;
    DWORD caps[2];
    bool pjl;          // capability bit 18
    HMODULE ownerLib;  // loaded on the first owner item, freed when the header is done
    // The repeat filter's state.
    DWORD written;
    WString lastCommand;
    WString lastItemKey;
    bool filter;
};

// The two text primitives: a wide or ANSI text in the job's encoding (ANSI code page, or UTF-8
// once a header chose it) with its terminator, into at most `capacity` bytes. The length up
// to the terminator, kJobNoBuffer when it does not fit, kJobConversion when it cannot be
// converted.
[[nodiscard]] int JobText_Put(LPCWSTR text, char* buffer, DWORD capacity);
[[nodiscard]] int JobText_PutAnsi(LPCSTR text, char* buffer, DWORD capacity);
// LF and its terminator: 1, or kJobNoBuffer for a null buffer.
[[nodiscard]] int JobText_LineEnd(char* buffer);
// 1 when job texts are written in UTF-8. The first reading fixes an unset mode at ANSI.
[[nodiscard]] int JobText_IsUtf8();
// From now on job texts are written in UTF-8.
void JobText_ChooseUtf8();

[[nodiscard]] bool Job_Cap(const JobCtx& c, DWORD bit);
// Appends at the running position; the bytes written or a negative code.
[[nodiscard]] int Job_Put(JobCtx& c, LPCWSTR text);
[[nodiscard]] int Job_PutAnsi(JobCtx& c, LPCSTR text);
[[nodiscard]] int Job_LineEnd(JobCtx& c);
// Reads a setting of the job: 0, kJobUnknownId or kJobReadFailed.
[[nodiscard]] int Job_Read(JobCtx& c, WORD id, WORD* kind, INT32* size, UINT64* value);
// A numeric setting, sign-extended by its kind; 0 or the read's code.
[[nodiscard]] int Job_Number(JobCtx& c, WORD id, INT64* value);
// The number, or `fallback` when it cannot be read.
INT64 Job_NumberOr(JobCtx& c, WORD id, INT64 fallback);
