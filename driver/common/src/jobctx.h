// The working record of one job header, shared by the header writer and its items.
#pragma once

#include <windows.h>

#include <string>

#include "jobtext.h"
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

bool Job_Cap(const JobCtx& c, DWORD bit);
// Appends at the running position; the bytes written or a negative code.
int Job_Put(JobCtx& c, LPCWSTR text);
int Job_PutAnsi(JobCtx& c, LPCSTR text);
int Job_LineEnd(JobCtx& c);
// Reads a setting of the job: 0, kJobUnknownId or kJobReadFailed.
int Job_Read(JobCtx& c, WORD id, WORD* kind, INT32* size, UINT64* value);
// A numeric setting, sign-extended by its kind; 0 or the read's code.
int Job_Number(JobCtx& c, WORD id, INT64* value);
// The number, or `fallback` when it cannot be read.
INT64 Job_NumberOr(JobCtx& c, WORD id, INT64 fallback);

// The value of a header command record's item after its prefix; 0 nothing written.
int JobItem_Write(JobCtx& c, LPCWSTR prefix, WORD id);
int JobItem_FormatValue(JobCtx& c, LPCWSTR prefix, WORD id);
int Item_Booklet(JobCtx& c);
int Item_OwnerBlock(JobCtx& c);
int Item_FaxLines(JobCtx& c);
bool Item_BookletSuppressed(JobCtx& c);
void OwnerLib_Release(JobCtx& c);
