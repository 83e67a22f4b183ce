// CForms: a snapshot of the paper forms the spooler knows for a queue, found by name or by
// place, and new forms added; CExtEscape: raw bytes and text sent to a printer device context
// through the pass-through escape, gathered into blocks of almost 64 KB.
#pragma once

#include <vector>

#include "Printer.h"

class SETUPCORE_API CForms {
public:
    struct _ZTO_FORM_INFO {
        unsigned short index;  // place in the spooler's enumeration, from 1
        DWORD flags;
        WCHAR name[64];        // at most 63 characters; longer names are cut
        LONG reserved;
        SIZEL size;
        RECTL imageableArea;
    };

    CForms();
    // The handle stays the caller's.
    CForms(HANDLE printer, bool enumerate);
    CForms(const WCHAR* printerName, bool enumerate);
    virtual ~CForms();
    CForms(const CForms&) = delete;
    CForms& operator=(const CForms&) = delete;

    unsigned short EnumPrinterForms(HANDLE printer);
    unsigned short EnumPrinterForms();
    unsigned short GetNumForms() const;
    DWORD GetPrinterFormsDBSize() const;
    // Null when there is none; a record stays valid until the next enumeration or clean-up.
    const _ZTO_FORM_INFO* GetFormW(const WCHAR* name);
    const _ZTO_FORM_INFO* GetFormW(unsigned short index);
    bool DoesFormExist(HANDLE printer, const WCHAR* name);
    bool DoesFormExist(const WCHAR* name);
    bool AddFormW(HANDLE printer, FORM_INFO_1W* form);
    bool AddFormW(FORM_INFO_1W* form);
    void CleanUp();

private:
    _ZTO_FORM_INFO* m_first;
    Printer m_queue;
    unsigned short m_count;
    bool m_sortedByName;
    bool m_sortedByIndex;
    std::vector<_ZTO_FORM_INFO> m_table;
};

class SETUPCORE_API CExtEscape {
public:
    explicit CExtEscape(HDC dc);
    ~CExtEscape();
    CExtEscape(const CExtEscape&) = delete;
    CExtEscape& operator=(const CExtEscape&) = delete;

    // Buffered bytes go to the new context.
    void SetHDC(HDC dc);
    bool SendBlockToBuffer(const unsigned char* data, unsigned length);
    bool SendString(const char* text);
    bool SendFormattedString(const char* format, ...);
    void FlushBuffer();

    static constexpr unsigned kDataBytes = 65533;

private:
    HDC m_dc;
    DWORD m_free;
    bool m_pending;
    unsigned char* m_write;
    std::vector<unsigned char> m_buffer;
};
