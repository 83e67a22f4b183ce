// Settings by function ID for the property pages, and the description's kinds behind them.
#include "ui_settings.h"

#include "custom_paper_ids.h"
#include "ddd_access.h"
#include "ddd_facts.h"
#include "dmatable.h"
#include "drvdma.h"
#include "drv_results.h"
#include "setting_names.h"

namespace {

// The colour setting's black-and-white value.
constexpr UINT64 kColorModeMono = 1;
// Finisher options whose sheets take the class-2 page variants.
constexpr BYTE kFinisherClassTwoA = 3, kFinisherClassTwoB = 4;
// What Ddd_GetEntry5Kind answers for an entry of 0 or none.
constexpr WORD kEntry5Missing = 0xFFFF, kEntry5Two = 2;

bool read(WORD id, DrvDevmode* devmode, PrinterDataBlock* printerData, UINT64* value) {
    WORD kind = 0;
    INT32 size = 0;
    *value = 0;
    return DrvDmaGetValue(id, devmode, printerData, &kind, &size, value) == kDmaOk;
}

}  // namespace

int CtlEvent_GetValueById(const CtlEvent* event, WORD id, UINT64* value) {
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* printerData = nullptr;
    if (!value || !CtlEvent_GetDevmodePair(event, &devmode, &printerData)) return 0;
    UINT64 v = 0;
    if (!read(id, devmode, printerData, &v)) return 0;
    *value = v;
    return 1;
}

int Setting_WriteNumber(DrvDevmode* devmode, PrinterDataBlock* printerData, WORD id, UINT64 value) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 old = 0;
    return devmode && DrvDmaGetValue(id, devmode, printerData, &kind, &size, &old) == 0 &&
                   DrvDmaSetValue(id, devmode, printerData, kind, size, &value) == 0
               ? 1
               : 0;
}

int CtlEvent_SetNumberById(const CtlEvent* event, WORD id, UINT64 value) {
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* printerData = nullptr;
    return CtlEvent_GetDevmodePair(event, &devmode, &printerData) ? Setting_WriteNumber(devmode, printerData, id, value)
                                                                  : 0;
}

int Devmode_SetResolution(DrvDevmode* devmode, PrinterDataBlock* printerData, int dpi) {
    if (!devmode) return 0;
    const SHORT value = SHORT(dpi);
    return DrvDmaSetValue(kFidPrintQuality, devmode, printerData, kDmaKindShort, sizeof value, &value) == kDmaOk &&
                   DrvDmaSetValue(kFidYResolution, devmode, printerData, kDmaKindShort, sizeof value, &value) == kDmaOk
               ? 1
               : 0;
}

int CustomPaper_ReadSize(DrvDevmode* devmode, PrinterDataBlock* printerData, const void* paperId, void* width,
                         void* length, WORD valueType) {
    if (!paperId || !width || !length) return 0;
    WORD widthId = 0, lengthId = 0;
    if (!Setting_IdsForRange(paperId, valueType, &widthId, &lengthId, nullptr, nullptr)) return 0;
    WORD kind = 0;
    INT32 size = 0;
    return DrvDmaGetValue(widthId, devmode, printerData, &kind, &size, width) == kDmaOk &&
                   DrvDmaGetValue(lengthId, devmode, printerData, &kind, &size, length) == kDmaOk
               ? 1
               : 0;
}

int Settings_ClassifyValue(int flag, DrvDevmode* devmode, PrinterDataBlock* printerData, const SheetState* state) {
    if (!flag || !devmode || !printerData || !state) return 0;
    if (SheetState_TestCapability(state, CapBit(kCapSettingsClassThree))) return 3;
    UINT64 finisher = 0;
    if (!read(kFidOptionFinisher, devmode, printerData, &finisher)) return 0;
    const BYTE option = BYTE(finisher);
    return option == kFinisherClassTwoA || option == kFinisherClassTwoB ? 2 : 1;
}

int Ui_GetEntry5Kind(DddHandle* description) {
    const WORD kind = Ddd_GetEntry5Kind(description);
    if (kind == kEntry5Missing) return -1;
    return kind == kEntry5Two ? 1 : 2;
}

int Ui_GetColorKind(DrvDevmode* devmode, DddHandle* description) {
    const int kind = Ui_GetEntry5Kind(description);
    UINT64 color = 0;
    if (kind == -1 || !read(kFidColorMode, devmode, nullptr, &color)) return -1;
    if (kind == 2) return 1;
    return color == kColorModeMono ? 1 : 2;
}
