// The download-font list of a PDEV and the codes its fonts give their glyphs.
#include "download_fonts.h"

#include "drvpdev.h"

void DownloadFontList_Reset(DrvPdev* pdev) {
    if (!pdev) return;
    pdev->fontListHead = nullptr;
    pdev->fontListCount = 0;
}

int DownloadFontList_RemoveAll(DrvPdev* pdev) { return pdev ? 0 : -1; }
int DownloadFontList_Add(DrvPdev*, BYTE, WORD, BOOL, const TextRun*, const TtfFile*) { return -1; }
int DownloadFont_Ensure(DrvPdev*, FONTOBJ*, STROBJ*, ULONG, BYTE, TextRun*, TtfFile*) { return -1; }
int DownloadFont_AssignCode(DownloadFontEntry*, WORD, WORD*) { return -1; }
int DownloadFont_SendGlyphs(DrvPdev*, FONTOBJ*, STROBJ*, ULONG, GLYPHPOS*, BYTE, TextRun*, TtfFile*, WORD*) { return -1; }
