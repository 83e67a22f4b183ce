// The renderer's settings of the PDEV by function ID, the IDs it reads by name, and the
// halftone pattern size reported to the engine.
#pragma once

#include <windows.h>

struct DrvPdev;

// Function IDs the PDEV code and the form code read.
inline constexpr WORD kSetFields = 6;          // the public field mask
inline constexpr WORD kSetOrientation = 7;     // 1 portrait, 2 landscape
inline constexpr WORD kSetPaperSize = 8;
inline constexpr WORD kSetPaperLength = 9;     // tenths of a millimetre
inline constexpr WORD kSetPaperWidth = 10;
inline constexpr WORD kSetScale = 11;          // percent
inline constexpr WORD kSetCopies = 12;
inline constexpr WORD kSetColourMode = 15;     // 2 colour
inline constexpr WORD kSetFormName = 19;
inline constexpr WORD kSetResolution = 20;     // dots per inch
inline constexpr WORD kSetOutputPaper = 262;
inline constexpr WORD kSetOverlayColour = 301;       // 0xRRGGBB of the dotted overlay
inline constexpr WORD kSetPatternResolution = 348;   // dots per inch of a pattern pixel
inline constexpr WORD kSetPatternAtResolution = 386; // 1: pattern pixels follow the resolution
inline constexpr WORD kSetHalftoneKind = 270;
inline constexpr WORD kSetNoDeviceFonts = 292;
inline constexpr WORD kSetJobLanguageMode = 334;
inline constexpr WORD kSetFullPage = 383;       // 1: the whole paper is printable
inline constexpr WORD kSetTailMargins = 387;    // 1: the tail's margins apply
inline constexpr WORD kSetColourDepth = 464;    // 1: full colour
inline constexpr WORD kSetDontJournal = 1333;   // bit setting: 0 asks for GCAPS_DONTJOURNAL
inline constexpr WORD kSetDeviceFontsOff = 1343;
inline constexpr WORD kSetResetTakesDuplex = 1350;  // bit setting: a reset during a job takes the new duplex
inline constexpr WORD kSetExtSetting = 4103;

// Function IDs of the job pipeline.
inline constexpr WORD kSetPaperSource = 13;
inline constexpr WORD kSetDuplex = 16;
inline constexpr WORD kSetCollate = 18;
inline constexpr WORD kSetResolutionY = 21;
inline constexpr WORD kSetScalePercent = 263;
inline constexpr WORD kSetNupOrder = 264;
inline constexpr WORD kSetInputTray = 265;
inline constexpr WORD kSetBindingEdge = 267;
inline constexpr WORD kSetGutterFront = 268;
inline constexpr WORD kSetGutterBack = 269;
inline constexpr WORD kSetColourSelect = 270;  // 0 automatic, 1 monochrome, 2 colour, 3 grey
inline constexpr WORD kSetLayoutOrientation = 294;
inline constexpr WORD kSetPagesPerSheet = 295;
inline constexpr WORD kSetPosterTiles = 296;
inline constexpr WORD kSetStampName = 297;
inline constexpr WORD kSetStampText = 299;
inline constexpr WORD kSetPosterBooklet = 321;  // 1 poster, 2 booklet
inline constexpr WORD kSetBookletBinding = 322;
inline constexpr WORD kSetBookletSheets = 323;
inline constexpr WORD kSetBookletAdjust = 324;
inline constexpr WORD kSetFeedA = 326;
inline constexpr WORD kSetRasterTemp = 330;
inline constexpr WORD kSetCoverMode = 332;
inline constexpr WORD kSetCoverTray = 333;
inline constexpr WORD kSetNoGraphicsState = 336;
inline constexpr WORD kSetFormMode = 339;  // 1 form creation, other non-zero values an overlay
inline constexpr WORD kSetFormText = 340;
// The form file a form creation writes and an overlay reads: a name or a path.
inline constexpr WORD kSetFormFileName = 1829;
inline constexpr WORD kSetFeedB = 344;
inline constexpr WORD kSetJobDataFirst = 351;  // 351..356, one per job-data item
inline constexpr WORD kSetFaxDataFile = 375;
inline constexpr WORD kSetFaxCoverOnly = 381;
inline constexpr WORD kSetNupAlign = 382;
inline constexpr WORD kSetCoverTrayMode = 404;
inline constexpr WORD kSetBackCover = 405;
inline constexpr WORD kSetInserts = 406;
inline constexpr WORD kSetCoverTrayAlt = 407;
inline constexpr WORD kSetBackCoverTray = 408;
inline constexpr WORD kSetInsertTray = 409;
inline constexpr WORD kSetRotate180 = 437;
inline constexpr WORD kSetFeedSetting438 = 438;  // which edge of the manual tray feeds first
inline constexpr WORD kSetSlipCopy = 441;
inline constexpr WORD kSetBookletMode = 446;
inline constexpr WORD kSetTraySelection = 457;
inline constexpr WORD kSetShiftMode = 459;
inline constexpr WORD kSetShiftX = 460;
inline constexpr WORD kSetShiftY = 461;
inline constexpr WORD kSetScaleOn = 1281;
inline constexpr WORD kSetGutterShrink = 1283;
inline constexpr WORD kSetPosterMarks = 1285;
inline constexpr WORD kSetStampFirstPage = 1286;
inline constexpr WORD kSetStampExtra = 1287;
inline constexpr WORD kSetStampOnBacks = 1288;
inline constexpr WORD kSetGrey = 1289;
inline constexpr WORD kSetBookletAdjustOn = 1291;
inline constexpr WORD kSetBookletAdjustFlag = 1292;
inline constexpr WORD kSetSrFirst = 1293;
inline constexpr WORD kSetSrSecond = 1294;
inline constexpr WORD kSetJobDataBitFirst = 1296;  // 1296..1301
inline constexpr WORD kSetReverseOrder = 1312;
inline constexpr WORD kSetSlipSheets = 1313;
inline constexpr WORD kSetTonerSave = 1320;
inline constexpr WORD kSetItemTextOn = 1321;
inline constexpr WORD kSetBookletCount = 1328;
inline constexpr WORD kSetVersionChosen = 1332;
inline constexpr WORD kSetCopyCountLocked = 1333;
inline constexpr WORD kSetSkipBlankBack = 1334;
inline constexpr WORD kSetErrorReport = 1336;
inline constexpr WORD kSetFrames = 1337;
inline constexpr WORD kSetAppBlock = 1339;
inline constexpr WORD kSetCoverBlank = 1340;
inline constexpr WORD kSetCollateByDevice = 1344;
inline constexpr WORD kSetInsertFirst = 1834;  // 1834..1853
inline constexpr WORD kSetStampImage = 1857;
inline constexpr WORD kSetCancelText = 1865;
inline constexpr WORD kSetDelayedFax = 1800;
inline constexpr WORD kSetDeviceCollateA = 4099;
inline constexpr WORD kSetDeviceCollateB = 4123;
inline constexpr WORD kSetCensusOn = 4129;
inline constexpr WORD kSetCensusLimits = 5126;
inline constexpr WORD kSetInformOrientation = 5149;
inline constexpr WORD kSetCensusAllowed = 5153;
inline constexpr WORD kSetBookletSheetsAuto = 5158;
inline constexpr WORD kSetItemText = 8201;
inline constexpr WORD kSetStreamVersion = 8205;
// The owner-name choice of the job-data escape.
inline constexpr WORD kSetOwnerNameA = 5121;
inline constexpr WORD kSetOwnerKindA = 5127;
inline constexpr WORD kSetOwnerNameB = 5150;
inline constexpr WORD kSetOwnerSwitch = 5163;
inline constexpr WORD kSetOwnerForcedA = 5164;
inline constexpr WORD kSetOwnerForcedB = 5165;
inline constexpr WORD kSetOwnerNameForced = 5174;
inline constexpr WORD kSetOwnerKindB = 5178;
// Image down-sampling: the switch (its low byte) and the target resolution in dots per inch.
inline constexpr WORD kSetDownsample = 1302;
inline constexpr WORD kSetDownsampleTarget = 350;

// Public field bits of setting 6.
inline constexpr DWORD kFieldOrientation = 0x1, kFieldPaperSize = 0x2, kFieldPaperLength = 0x4,
                       kFieldPaperWidth = 0x8, kFieldFormName = 0x10000;

// The first 32 (or 16) bits of a setting of the PDEV's device mode and printer data; 0 when
// it cannot be read.
DWORD Pdev_GetSetting(DrvPdev* pdev, WORD functionId);
WORD Pdev_GetSetting16(DrvPdev* pdev, WORD functionId);
// The setting's text in place, or null when it cannot be read.
const WCHAR* Pdev_GetSettingText(DrvPdev* pdev, WORD functionId);
// Writes a 16-bit value (kind 2); modeaccess's result, 0 when done.
[[nodiscard]] WORD Pdev_SetSetting16(DrvPdev* pdev, WORD functionId, SHORT value);

// The halftone pattern size code (HT_PATSIZE_*_M) for the smaller resolution, two less with the
// eight-bit flag.
ULONG Ht_PickPatternSize(ULONG xResolution, ULONG yResolution, BOOL eightBit);
