// The printer-driver family's result codes, one table per kind of result: each row its value,
// name and text. The enumerations the code uses are made from the same rows, so a code, its
// name and its text cannot drift apart, and a log or a test can name any code it meets.
#pragma once

#include <windows.h>

// X(name, value, text) rows.

// The family's plain integer codes: 1 done, negative failures.
#define DRV_RESULTS_DRIVER(X)                                                              \
    X(kDrvOk, 1, "done")                                                                   \
    X(kDrvBufferTooSmall, -5, "buffer too small; the size needed is returned")             \
    X(kDrvFailed, -10, "failed: a null argument, a failed conversion or look-up")          \
    X(kDrvMalformedBlock, -16, "malformed block in a data library")

// The description reader's result bits.
#define DRV_RESULTS_DDD(X)                                                                 \
    X(kDddOk, 0, "done")                                                                   \
    X(kDddBad, 1, "bad argument, reader not open, or malformed data")                      \
    X(kDddNotFound, 2, "not found")                                                        \
    X(kDddNoMemory, 4, "out of memory")                                                    \
    X(kDddBadVersion, 8, "unsupported description version")

// The result bits of dma_GetValue / dma_SetValue.
#define DRV_RESULTS_DMA(X)                                                                 \
    X(kDmaOk, 0, "done")                                                                   \
    X(kDmaNoRange, 1, "function ID in no range")                                           \
    X(kDmaBadKind, 2, "value kind does not match")                                         \
    X(kDmaBadTextSize, 4, "text does not fit its field")                                   \
    X(kDmaBadSize, 8, "value size does not match its kind")                                \
    X(kDmaFailed, 16, "failed")                                                            \
    X(kDmaBadValue, 32, "a value the setting cannot hold (a poster factor of 0)")

// modeaccess's public interface (the DMA_* functions).
#define DRV_RESULTS_PUBLIC(X)                                                              \
    X(kPubOk, 1, "done")                                                                   \
    X(kPubNotMapped, -1, "public ID not mapped, or no fax-number header")                  \
    X(kPubIsText, -2, "the setting is a text")                                             \
    X(kPubNotText, -3, "the setting is not a text")                                        \
    X(kPubBufferTooSmall, -5, "buffer missing or too small; the size needed is returned")  \
    X(kPubTooLong, -6, "the value is too long")                                            \
    X(kPubIsFont, -7, "the setting is a font")                                             \
    X(kPubFailed, -10, "failed: a null argument, a failed look-up, conversion or access")  \
    X(kPubBadTarget, -19, "unknown enumeration target or item kind")                     \
    X(kPubNoFaxAddress, -20, "no fax address at that position")                            \
    X(kPubNoMargin, -21, "no paper margin with that key")                                  \
    X(kPubNoItem, -22, "no stamp or fax sender with that name")                            \
    X(kPubNoFile, -13, "the document-property file cannot be created or opened")          \
    X(kPubWriteFailed, -14, "writing the document-property file failed")                   \
    X(kPubReadFailed, -15, "the document-property file cannot be read")                    \
    X(kPubMalformed, -16, "a malformed document-property file")                            \
    X(kPubNoOneTimeFile, -17, "the one-time file cannot be created")                       \
    X(kPubOneTimeWriteFailed, -18, "writing the one-time file failed")                     \
    X(kPubBadApplyMode, -23, "apply mode other than 0 and 1")

// The job-control text writers' negative codes (their successes are byte counts).
#define DRV_RESULTS_JOB(X)                                                                 \
    X(kJobRecordRead, -110, "reading or releasing a header command record failed")         \
    X(kJobNoCommand, -120, "a record without command text")                                \
    X(kJobNoItemOrFixed, -130, "a record without item and without fixed text")            \
    X(kJobBadDescription, -140, "entry 2 not positive, or fax entries 24 or 25 zero")      \
    X(kJobBadOperator, -160, "unknown condition operator")                                 \
    X(kJobBadType, -170, "unknown condition value type")                                   \
    X(kJobBadTextOperator, -175, "operator not defined for texts")                         \
    X(kJobReadFailed, -210, "reading a setting failed")                                    \
    X(kJobBadItemType, -220, "unknown item type")                                          \
    X(kJobBadSize, -230, "item size does not match its type")                              \
    X(kJobNoBuffer, -310, "no output buffer, or the buffer is full")                       \
    X(kJobNegativeLength, -320, "negative length")                                         \
    X(kJobConversion, -340, "text conversion failed")                                      \
    X(kJobUnknownId, -410, "function ID in no range")                                      \
    X(kJobTypeMismatch, -420, "setting and condition types differ")                        \
    X(kJobBadConnective, -450, "unknown condition connective")                             \
    X(kJobOwnerLibrary, -510, "the job-owner library failed")                              \
    X(kJobNoTableEntry, -610, "no table entry (JOB MODE record, paper, feed or fax range)") \
    X(kJobBad1831, -620, "bad value of setting 1831")

// The paper list's readers.
#define DRV_RESULTS_PAPER(X)                                                               \
    X(kPaperNoHandle, -1, "no description")                                                \
    X(kPaperNoList, -2, "no paper list")                                                   \
    X(kPaperNoMatch, -3, "no matching paper")                                              \
    X(kPaperFailed, -100, "failed")

// The device-mode and printer-data upgrades.
#define DRV_RESULTS_UPGRADE(X)                                                             \
    X(kUpgradeDone, 0, "upgraded from an earlier release")                                 \
    X(kUpgradeCopied, 1, "of this release, copied as it is")                              \
    X(kUpgradeDefaults, 2, "replaced by defaults")                                         \
    X(kUpgradeFailed, -1, "failed")

// The paper margin store.
#define DRV_RESULTS_MARGIN(X)                                                              \
    X(kMarginOk, 1, "done")                                                                \
    X(kMarginNoUserKey, -1, "the per-user key cannot be created")                          \
    X(kMarginReadFailed, -2, "a registry read failed")                                     \
    X(kMarginWriteFailed, -3, "a registry write failed")                                   \
    X(kMarginNoNameMemory, -4, "no memory for a value name")                               \
    X(kMarginBadArgument, -5, "bad kind or direction, or an empty table")                  \
    X(kMarginFailed, -100, "not found, no memory or no key path")

// The stamps store.
#define DRV_RESULTS_STAMP(X)                                                               \
    X(kStampOk, 1, "done")                                                                 \
    X(kStampNameExists, 2, "a stamp of that name exists")                                  \
    X(kStampBuiltinName, 3, "the name of a built-in stamp")                                \
    X(kStampListFull, 4, "the list holds 32 stamps")                                       \
    X(kStampNotStored, 6, "no stamp of that name")                                         \
    X(kStampDiffers, 7, "the stored stamp differs")                                        \
    X(kStampNoKey, 8, "the key cannot be opened or seeded")                                \
    X(kStampEnumFailed, 9, "enumerating the stamps failed")                                \
    X(kStampWriteFailed, 10, "a write failed")                                             \
    X(kStampDeleteFailed, 11, "a delete failed")                                           \
    X(kStampBufferTooSmall, 12, "buffer too small; the size needed is returned")           \
    X(kStampNameUsedWithText, 15, "the name is a stored stamp's with a text")              \
    X(kStampNameUsedEmpty, 16, "the name is a stored stamp's without a text")              \
    X(kStampBuiltinNotEditable, 17, "a built-in stamp's name, not to be edited")           \
    X(kStampBad, 99, "bad argument, no memory or not found")

#define DRV_RESULT_ENUMERATOR(name, value, text) name = value,
#define DRV_RESULT_ROW(name, value, text) {value, #name, text},

enum DrvCode : int { DRV_RESULTS_DRIVER(DRV_RESULT_ENUMERATOR) };
enum : WORD { DRV_RESULTS_DDD(DRV_RESULT_ENUMERATOR) };
enum : WORD { DRV_RESULTS_DMA(DRV_RESULT_ENUMERATOR) };
enum DmaPublicCode : int { DRV_RESULTS_PUBLIC(DRV_RESULT_ENUMERATOR) };
enum JobTextCode : int { DRV_RESULTS_JOB(DRV_RESULT_ENUMERATOR) };
enum PaperListCode : int { DRV_RESULTS_PAPER(DRV_RESULT_ENUMERATOR) };
enum UpgradeCode : int { DRV_RESULTS_UPGRADE(DRV_RESULT_ENUMERATOR) };
enum MarginCode : int { DRV_RESULTS_MARGIN(DRV_RESULT_ENUMERATOR) };
enum StampCode : int { DRV_RESULTS_STAMP(DRV_RESULT_ENUMERATOR) };

struct DrvResultInfo {
    int value;
    const char* name;
    const char* text;
};

enum class DrvResultKind { Driver, Ddd, Dma, Public, Job, Paper, Upgrade, Margin, Stamp };

namespace drvresults {

inline constexpr DrvResultInfo kDriver[] = {DRV_RESULTS_DRIVER(DRV_RESULT_ROW)};
inline constexpr DrvResultInfo kDdd[] = {DRV_RESULTS_DDD(DRV_RESULT_ROW)};
inline constexpr DrvResultInfo kDma[] = {DRV_RESULTS_DMA(DRV_RESULT_ROW)};
inline constexpr DrvResultInfo kPublic[] = {DRV_RESULTS_PUBLIC(DRV_RESULT_ROW)};
inline constexpr DrvResultInfo kJob[] = {DRV_RESULTS_JOB(DRV_RESULT_ROW)};
inline constexpr DrvResultInfo kPaper[] = {DRV_RESULTS_PAPER(DRV_RESULT_ROW)};
inline constexpr DrvResultInfo kUpgrade[] = {DRV_RESULTS_UPGRADE(DRV_RESULT_ROW)};
inline constexpr DrvResultInfo kMargin[] = {DRV_RESULTS_MARGIN(DRV_RESULT_ROW)};
inline constexpr DrvResultInfo kStamp[] = {DRV_RESULTS_STAMP(DRV_RESULT_ROW)};

template <size_t N>
constexpr bool distinct(const DrvResultInfo (&rows)[N]) {
    for (size_t i = 0; i < N; ++i)
        for (size_t j = i + 1; j < N; ++j)
            if (rows[i].value == rows[j].value) return false;
    return true;
}
static_assert(distinct(kDriver) && distinct(kDdd) && distinct(kDma) && distinct(kPublic) && distinct(kJob) && distinct(kPaper) &&
              distinct(kUpgrade) && distinct(kMargin) && distinct(kStamp));

template <size_t N>
constexpr const DrvResultInfo* find(const DrvResultInfo (&rows)[N], int value) {
    for (const DrvResultInfo& row : rows)
        if (row.value == value) return &row;
    return nullptr;
}

}  // namespace drvresults

// The row of `value` in its kind's table; null for a value the table does not hold (a job
// writer's byte count, a combination of result bits).
[[nodiscard]] constexpr const DrvResultInfo* DrvResult_Find(DrvResultKind kind, int value) {
    switch (kind) {
        case DrvResultKind::Driver: return drvresults::find(drvresults::kDriver, value);
        case DrvResultKind::Ddd: return drvresults::find(drvresults::kDdd, value);
        case DrvResultKind::Dma: return drvresults::find(drvresults::kDma, value);
        case DrvResultKind::Public: return drvresults::find(drvresults::kPublic, value);
        case DrvResultKind::Job: return drvresults::find(drvresults::kJob, value);
        case DrvResultKind::Paper: return drvresults::find(drvresults::kPaper, value);
        case DrvResultKind::Upgrade: return drvresults::find(drvresults::kUpgrade, value);
        case DrvResultKind::Margin: return drvresults::find(drvresults::kMargin, value);
        case DrvResultKind::Stamp: return drvresults::find(drvresults::kStamp, value);
    }
    return nullptr;
}
