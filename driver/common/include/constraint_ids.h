// The settings the constraint engine names by itself: the paper settings its size checks read
// and the settings of the built-in rules and fixed ranges.
#pragma once

#include <windows.h>

inline constexpr WORD kCidPublicPaper = 0x008;   // dmPaperSize
inline constexpr WORD kCidPublicSource = 0x00D;  // dmDefaultSource
inline constexpr WORD kCidPaper = 0x106;         // the paper printed on; 267 the public paper
inline constexpr WORD kCidLayout = 0x107;
inline constexpr WORD kCidSource = 0x109;        // 258 the public source
inline constexpr WORD kCidOutputBin = 0x10A;
inline constexpr WORD kCidPaperType = 0x185;
inline constexpr WORD kCidSecondPaper = 0x19A;
inline constexpr WORD kCidThirdPaper = 0x19B;
inline constexpr WORD kCidFixedSource1 = 0x197;
inline constexpr WORD kCidFixedSource2 = 0x198;
inline constexpr WORD kCidFixedSource3 = 0x199;
inline constexpr WORD kCidBanner = 0x14C;
inline constexpr WORD kCidBannerSource = 0x14D;
inline constexpr WORD kCidPaperTypeCheck = 0x521;
inline constexpr WORD kCidUserWidth = 0x1701;    // + the user size's index, 0-19
inline constexpr WORD kCidUserHeight = 0x1715;
inline constexpr WORD kCidCustomWidth = 0x747;
inline constexpr WORD kCidCustomLength = 0x748;

inline constexpr WORD kCidPoster = 0x128;
inline constexpr WORD kCidOverlayText = 0x129;   // with 0x12B and 0x741, cleared together
inline constexpr WORD kCidOverlayText2 = 0x12B;
inline constexpr WORD kCidOverlayText3 = 0x741;
inline constexpr WORD kCidStampName = 0x12A;
inline constexpr WORD kCidColorMatching = 0x125;
inline constexpr WORD kCidLayoutKind = 0x141;
inline constexpr WORD kCidJobType = 0x14E;
inline constexpr WORD kCidJournal = 0x535;
inline constexpr WORD kCidTrayBit = 0x501;
inline constexpr WORD kCidSettingA = 0x506;
inline constexpr WORD kCidSettingB = 0x504;
inline constexpr WORD kCidFixedSetting = 0x1412;
inline constexpr WORD kCidAccountMode = 0x142B;
inline constexpr WORD kCidAccountOwner = 0x1442;
inline constexpr WORD kCidStampCount = 0x9001;
inline constexpr WORD kCidStampB = 0x9002;
inline constexpr WORD kCidStampC = 0x9003;
inline constexpr WORD kCidStampLimitFree = 0x110;
inline constexpr WORD kCidRangeA = 0x132;        // 7 … 600
inline constexpr WORD kCidRangeB = 0x167;        // 5 … 24
inline constexpr WORD kCidRangeC = 0x181;        // 50 … 240, shown in tenths
inline constexpr WORD kCidOffsetX = 0x135;       // -900 … 900
inline constexpr WORD kCidOffsetY = 0x136;
inline constexpr WORD kCidOffsetZ = 0x137;
inline constexpr WORD kCidRangeD = 0x740;        // 0 … 10000
