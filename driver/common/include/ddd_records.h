// The typed records of a driver description (`DddValue` and one record type per kind) as the
// reader builds them, and their construction and release. Every record starts with the common
// head; texts, lists and copied data are blocks it owns; raw typed values and table data point
// into the reader's file copy and must not outlive the reader.
#pragma once

#include <windows.h>

#include "ddd_reader.h"

// The head every record starts with.
struct DddValue {
    WORD id;
    WORD kind;
    WORD role;  // the file it came from: 2 main, other secondary
    DddReader* reader;
};

// The record kinds of a description, as its record directory numbers them.
enum DddRecordKind : WORD {
    kDddKindHeader = 1,
    kDddKindSetting = 3,      // a setting with a list of options
    kDddKindRangeSetting = 4, // a setting with a range
    kDddKindSizeRanges = 5,
    kDddKindSizeRanges2 = 6,
    kDddKindRule = 7,
    kDddKindRule2 = 8,
    kDddKindPanel = 9,
    kDddKindPaper = 10,
    kDddKindFont = 11,
    kDddKindPicture = 12,
    kDddKindOption = 13,
    kDddKindOption2 = 14,
    kDddKindCommand = 15,
    kDddKindLangData = 16,
    kDddKindRange = 17,
    kDddKindIcon = 18,
    kDddKindFlagged = 19,
    kDddKindArray = 20,
    kDddKindPreset = 21,
    kDddKindStringList = 22,
    kDddKindTable23 = 23,
    kDddKindImage = 522,      // copied out of the description, not stored in it
    kDddKindOptionInfo = 523,
};

// Typed value: kinds as the function-ID tables number them; 128 an unresolved array reference.
struct DddTypedValue {
    BYTE kind;
    WORD length;      // bytes in the file; for an array, the element width
    WORD count;       // 0 no value, 1 a plain value, n the elements of an array
    DWORD owned;      // `data` is a block of this value
    DWORD number;     // kinds 1 and 10 (and 128: the array's position)
    const void* data; // kind 6: the UTF-16 text; others: the bytes (in the file copy or owned)
};

struct DddWordList {
    WORD count;
    WORD* items;
};
struct DddItem {  // element 517
    WORD tag;
    BYTE op;
    WORD functionId;
    DddTypedValue value;
};
struct DddCondition {  // element 521
    DddItem item;
    BYTE connector;
};
struct DddConditionList {
    WORD count;
    DddCondition* items;
};
struct DddItemList {
    WORD count;
    DddItem* items;
};
struct DddTextList {  // elements 520
    WORD count;
    WCHAR** items;
};
struct DddValueList {  // elements 527
    WORD count;
    DddTypedValue* items;
};
struct DddPair {  // element 519
    WORD a, b;
};
struct DddTriple {  // element 526
    WORD a, b, c;
};
struct DddTripleList {
    WORD count;
    DddTriple* items;
};

struct DddHeaderRecord {  // kind 1
    DddValue head;
    WCHAR firstName[65];
    char versionText[25];
    DWORD major, minor, build, packedVersion;
    DWORD formatVersion;
    WCHAR modelName[65];
    WCHAR secondaryName[65];
};
struct DddSetting {  // kinds 3, 4
    DddValue head;
    WCHAR* name;
    BYTE controlKind;
    WORD defaultOption;  // 1-based
    WORD icon;
    DddWordList options;  // record IDs of the kind-13/14 options
    DddWordList rules7;
    DddWordList rules8;
    WORD sizeRange;       // kind-17 record of operator 9
    WCHAR* tip;
};
struct DddSizeRanges {  // kinds 5, 6
    DddValue head;
    WCHAR* name;
    WORD rangeId;
    WORD flags;
    DddWordList items;
    DddWordList itemIds;
    BYTE flag;
    WCHAR* tip;
    DddPair range[2];  // minimum and maximum, copied from the kind-17 record
};
struct DddRule {  // kinds 7, 8
    DddValue head;
    DddItem trigger;
    WORD flags;
    WCHAR* text;
    DddConditionList conditions;
    DddItemList actions;
};
struct DddPanel {  // kind 9
    DddValue head;
    DddConditionList conditions;
    WORD a, b;
    WORD picture;
};
struct DddPaper {  // kind 10
    DddValue head;
    WCHAR* name;
    BYTE form;
    WORD range[4];     // R1, R2, R3, R4
    WORD a, b;
    BYTE flag;
    WORD attribute;    // format 1280 and later
    DddPair slots[4][2];  // slot 1 R1 (size, second size), 2 R3 (offsets), 3 R2 (min, max), 4 R4
};
struct DddFont {  // kind 11
    DddValue head;
    WCHAR* name;
    WCHAR* second;
    DddTextList stringsA;
    DddTextList stringsB;
    DWORD dataSize;
    BYTE* data;  // full reads only
    WORD attribute;
    DddValueList values;
};
struct DddPicture {  // kind 12
    DddValue head;
    BYTE form;
    WORD width, height;
    DWORD dataSize;
    BYTE* data;  // packed DIB, full reads only
};
struct DddOption {  // kinds 13, 14
    DddValue head;
    WCHAR* name;
    WORD linkKind;
    WORD linkId;
    WORD sizeRange;  // full reads only
    DddWordList rules7;
    DddWordList rules8;
    DddTypedValue value;
    WORD icon;
};
struct DddCommand {  // kind 15
    DddValue head;
    WORD functionId;
    DddConditionList conditions;
    WCHAR* command;
    WCHAR* fixed;
    WORD flags;  // format 1280 and later
};
struct DddLangData {  // kind 16
    DddValue head;
    DddConditionList conditions;
    BYTE a, b;
    WORD dataSize;
    BYTE* data;
};
struct DddRange {  // kind 17
    DddValue head;
    DddPair first;
    DddPair second;
};
struct DddIcon {  // kind 18
    DddValue head;
    WORD dataSize;
    BYTE* data;
};
struct DddFlagged {  // kind 19
    DddValue head;
    WCHAR* name;
    BYTE flag;
    WCHAR* tip;
};
struct DddArray {  // kind 20
    DddValue head;
    WORD tag;
    BYTE elementKind;
    WORD width;
    WORD count;
    const BYTE* data;  // in the file copy
};
struct DddPresetItem {
    WORD functionId;
    DddTypedValue value;
};
struct DddPreset {  // kind 21
    DddValue head;
    WCHAR* name;
    WORD count;
    DddPresetItem* items;
};
struct DddStringList {  // kind 22
    DddValue head;
    WORD a, b;
    BYTE elementKind;
    WORD width;
    BYTE flag;
    WORD attribute;
    WORD more;
    DddTextList strings;
    DddValueList values;
};
struct DddTable23 {  // kind 23
    DddValue head;
    DddConditionList conditions;
    DddTripleList triples;
};
struct DddImage {  // kind 522: an icon image copied out of the description
    DddValue head;
    DWORD size;
    BYTE* data;
};
struct DddOptionInfo {  // kind 523: what a setting or option shows, copied out
    DddValue head;
    WCHAR* name;
    void* value;  // a type-6 value: the text itself
    BYTE type;    // 0: no value
    DddImage* icon;
};

// A zeroed record of `kind` with kind and reader set; null for an unknown kind.
DddValue* DddValue_Alloc(DddReader* reader, WORD kind);
// Releases a record with the routine of its kind (-1: the record's own kind) and clears the
// pointer; 0 done, 1 for a null record.
// Like every release of the family its result may be dropped: after a failed release there is
// nothing left for the caller to do.
WORD DddValue_Free(DddValue** record, int kind);

// Reads the record of `kind` whose identifier is `id` (or, with `optionNumber` n, the n-th
// option of that setting). `fullRead` also takes the parts only a full read takes.
[[nodiscard]] WORD Ddd_ReadRecord(int fullRead, DddReader* main, DddReader* secondary, WORD kind,
                                  WORD id, WORD optionNumber, DddValue** out);
// The record in row `index` (1-based) of the kind's table.
[[nodiscard]] WORD Ddd_ReadRecordByIndex(int fullRead, DddReader* main, DddReader* secondary,
                                         WORD kind, WORD index, DddValue** out);
// Positions the right reader at a record (by ID, or the n-th option of a setting).
[[nodiscard]] WORD DddReader_FindRecord(DddReader* main, DddReader* secondary, WORD role,
                                        WORD kind, WORD id, WORD optionNumber, BYTE* fileCode);
// Only the name text of the record the reader is positioned at (kinds 3-6, 10, 11, 13, 14).
[[nodiscard]] WORD DddReader_ReadName(DddReader* reader, WCHAR** text);
// Replaces a kind-128 array reference by the elements of the kind-20 record it names.
[[nodiscard]] WORD Ddd_ReadArrayRecord(DddReader* main, DddReader* secondary, DddTypedValue* value);
// Frees what a typed value owns and clears it.
void DddTypedValue_Release(DddTypedValue* value);
