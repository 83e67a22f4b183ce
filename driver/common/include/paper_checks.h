// The constraint engine's paper size checks: the paper, source, paper type and output values a
// change and the device mode hold (`PaperCtx`), whether a user or custom paper fits the size
// range of a source, paper type or output bin, the range records that operator 9 names, the
// group checks a rule's flags select, the custom size limits, and the paper size helpers the
// messages and the layout check share. Sizes are tenths of a millimetre.
#pragma once

#include <windows.h>

#include "constraint_rules.h"

// The paper bits: which setting a gathered value came from.
inline constexpr WORD kPaperBitPublicPaper = 0x001;  // 0x008
inline constexpr WORD kPaperBitPaper = 0x002;        // 0x106
inline constexpr WORD kPaperBitPublicSource = 0x004; // 0x00D
inline constexpr WORD kPaperBitSource = 0x008;       // 0x109
inline constexpr WORD kPaperBitPaperType = 0x010;
inline constexpr WORD kPaperBitOutputBin = 0x020;
inline constexpr WORD kPaperBitSecondPaper = 0x040;
inline constexpr WORD kPaperBitThirdPaper = 0x080;
inline constexpr WORD kPaperBitFixedSource1 = 0x100;  // 0x197, 0x198, 0x199 in turn
inline constexpr WORD kPaperBitBannerSource = 0x800;

// Paper codes with a meaning of their own.
inline constexpr WORD kPaperCustom = 256;
inline constexpr WORD kPaperSameAsPublic = 267;
inline constexpr WORD kSourceSameAsPublic = 258;

struct PaperCtx {
    WORD paper;
    WORD source;
    WORD paperType;
    DWORD paperTypeCheck;
    WORD bannerSource;
    DWORD banner;
    WORD outputBin;
    WORD secondPaper;
    WORD thirdPaper;
};

// 1, or 0 when a read fails. `bits` gets one bit per gathered value.
[[nodiscard]] int PaperCtx_Gather(const SettingContext* ctx, const SettingChange* change, PaperCtx* out, WORD* bits);
// Operators 7, 8 and 10-12 after their equality held: 9 the paper does not fit (with its bits),
// 10 it fits or is not a user or custom size, 1 error.
[[nodiscard]] WORD Rule_CheckSizeOp(const SettingContext* ctx, const SettingChange* change, const DddItem* item,
                                    WORD* bits);
// Operator 9: 9 outside the kind-17 record `range`, 10 inside or not a user or custom paper, 1 error.
[[nodiscard]] WORD Rule_CheckRangeRecord(const SettingContext* ctx, const SettingChange* change, WORD range,
                                         WORD* bits);
// The paper group of a fired rule: 1 the tested paper does not fit (bits or-ed in), 0 it fits
// or the group does not apply (bits cleared), 2 error.
[[nodiscard]] WORD Rule_CheckGroup(WORD mode, const SettingContext* ctx, const SettingChange* change,
                                   const DddRule* rule, WORD* bits);
// Group 0x1000: 1 a user or custom paper outside the limits of its paper record, 0 not, 2 error.
[[nodiscard]] WORD Rule_CheckCustomSize(WORD mode, const SettingContext* ctx, const SettingChange* change,
                                        const DddRule* rule);

// --- paper size helpers ---
// 1, or 0 for a code that is not a user size or a failed read.
[[nodiscard]] int Setting_GetUserSize(const SettingContext* ctx, WORD code, WORD* width, WORD* height);
// User sizes, the custom size (256) or the size of the paper record; 1/0.
[[nodiscard]] int SettingCtx_GetSize(const SettingContext* ctx, WORD code, WORD* width, WORD* height);
// The printable size of a paper: 0 done, 1 failure.
[[nodiscard]] int Paper_GetPrintableDims(const SettingContext* ctx, WORD code, WORD* width, WORD* height);
// The size range of a source or paper type (kind 5) or output bin (kind 6): 0, 1 bad argument
// or read error, 7 the record sets no paper range (outputs untouched).
[[nodiscard]] WORD Setting_GetRangeOfRecord(DddHandle* description, WORD kind, WORD id, WORD* minWidth,
                                            WORD* minHeight, WORD* maxWidth, WORD* maxHeight);
[[nodiscard]] bool Paper_IsUserOrCustom(WORD code);
