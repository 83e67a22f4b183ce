// The band machinery between a transfer and the device: a band as large as memory allows, filled
// by device reads and handed out in whole lines, with the device session started at the first
// page and ended after the last.
#pragma once

#include <twain.h>
#include <windows.h>

#include "scan_request.h"

namespace twainsource {

// Result codes the transfers pass on.
constexpr int kBandMore = 0;
constexpr int kBandFailed = 1;
constexpr int kBandCancelled = 3;
constexpr int kBandLast = 6;

// Prepares the band and starts the page; 0 or the condition code (TWCC_BUMMER for a refused
// size, which has none of its own).
[[nodiscard]] TW_UINT16 BeginAcquire(const ScanRequest& r, SHORT rotation);
// Copies the next whole lines that fit in bufferBytes to dst, telling the image line of the first
// and how many; kBandMore, kBandLast with the image's last lines, or kBandFailed/kBandCancelled
// with `condition` set.
[[nodiscard]] int NextLines(BYTE* dst, DWORD bufferBytes, DWORD& firstLine, DWORD& lineCount, TW_UINT16& condition);
// Frees the band and ends the page (aborted or not), closing the device.
void EndAcquire(bool abort);
// The line bytes of the band (DWORD-aligned for the request's composition).
DWORD BandLineBytes();

}  // namespace twainsource
