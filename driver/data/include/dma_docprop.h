// Document-property files: the device mode's private blocks (NDEV001, TMBINFO and optionally
// DFAX001) written to the file named by a device-mode setting and read back, and the caller's
// one-time file. Files are written whole or not at all.
#pragma once

#include <windows.h>

#include <cstddef>

#include "ddm_context.h"

// The caller's blocks, each with its header.
struct DmaBlock {
    void* data;
    DWORD size;
};
struct DmaBlockSet {
    DmaBlock ndev;
    DmaBlock tmb;
    DmaBlock dfax;
};
static_assert(sizeof(DmaBlockSet) == 3 * sizeof(DmaBlock));

// Where the blocks of a document-property file lie; a size of 0 is a block the file lacks.
struct DocPropLayout {
    size_t ndevSize, tmbSize, dfaxSize;
};

// Checks a file's bytes: kPubOk with the layout, or kPubMalformed. Reads nothing past `size`.
[[nodiscard]] int DocProp_Parse(const BYTE* bytes, size_t size, DocPropLayout* layout);

extern "C" {
[[nodiscard]] __declspec(dllexport) int DMA_ExtractDocProp(DdmContext* context, const DmaBlockSet* blocks);
// Too small or missing buffers get the three block sizes stored in the set (-5).
[[nodiscard]] __declspec(dllexport) int DMA_ReplaceDocProp(DdmContext* context, DmaBlockSet* blocks);
[[nodiscard]] __declspec(dllexport) int DMA_ExtractOneTime(DdmContext* context, const DmaBlockSet* blocks);
}
