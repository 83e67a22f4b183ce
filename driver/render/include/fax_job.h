// A fax job's own steps: its settings and destination list, the cover sheet page in front of
// the document (a prepared page from a file beside the driver, or the document's name and the
// cover data block the device lays out), and the broadcast that sends the held document once
// per destination, each in a job of its own with its own cover sheet.
#pragma once

#include <windows.h>

#include "drvpdev.h"
#include "fax_cover.h"

inline constexpr DWORD kFaxCoverNone = 0, kFaxCoverFile = 1, kFaxCoverBuilt = 2;

// --- settings and destinations (each 0, or -1) ---
int Fax_ReadSettings(DrvPdev* pdev);
// Escape 0x5024: the destination list of a fax job (a DFAX001 block whose count fits it).
[[nodiscard]] int Fax_SetDestinations(DrvPdev* pdev, DWORD size, const void* block);
[[nodiscard]] int Fax_LoadDestinations(DrvPdev* pdev, DWORD size, const void* block);
int Fax_FreeDestinations(DrvPdev* pdev);
// Destination `index` of the list with the two sender texts of the list's head; -1 when the
// list has no such entry.
[[nodiscard]] int Fax_GetDestination(DrvPdev* pdev, WORD index, FaxDestination* out);
int Fax_ReadDialSettings(DrvPdev* pdev, FaxDialSettings* out);
int Fax_ReadCoverSettings(DrvPdev* pdev, CoverSettings* out);
// The cover sheet's paper (the description's A4 record, code 9) as a sheet layout, and when
// asked its BeginPage paper code (size 0, 0). -1 when the record cannot be read.
[[nodiscard]] int Fax_ReadCoverPaper(DrvPdev* pdev, SheetLayout* layout, BYTE* codeOut, float* sizeOut);
// The fax settings a PDEV made during a job carries over from the one before it.
void Fax_CopySettings(DrvDevmode* target, DrvDevmode* source);
// Deletes the fax data file of setting 375, only where the user interface makes it (the
// temporary folder); 0 when there is none or it was deleted.
[[nodiscard]] int Fax_DeleteCoverFile(DrvPdev* pdev);
// Keeps the document's output paper for the cover sheets a broadcast prints at its end.
[[nodiscard]] int Fax_PrepareBroadcast(DrvPdev* pdev);

// --- the cover sheet ---
// The cover sheet page for `destination`; any failure aborts the document and is returned.
[[nodiscard]] int Fax_PrintCoverSheet(DrvPdev* pdev, const FaxDestination* destination);

// --- the broadcast ---
// The held document once per destination: the spooler's own job for the first, a RAW job of
// its own for each further one. The OR of the destinations' results.
[[nodiscard]] int Fax_SendToAllDestinations(DrvPdev* pdev);
