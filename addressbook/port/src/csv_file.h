// Comma-separated files: the import wizard's reader (the column titles, and every row made into
// records of one category) and the export of one category. The reader's dialect: the comma
// always separates, a field starting with a quote runs to its closing quote across lines (each
// line break inside it read as CR LF, a doubled quote as one), text after the closing quote
// belongs to the field, and a quote inside an unquoted field is text. The writer quotes a field
// holding a quote, a comma or a line break, with its line breaks as single LFs, and ends each
// record with CR LF.
#pragma once

#include "abif_data.h"
#include "abif_entries.h"

#include <afx.h>

#include <vector>

#include "wtext.h"

namespace abif {

enum CsvEncoding : int { CsvUnknown = 0, CsvAnsi = 1, CsvUtf8 = 2, CsvUtf16Le = 3, CsvUtf16Be = 4 };

// Import destinations and export kinds, numbered differently.
enum CsvDestination : int { CsvToDeviceFaxPlain = 1, CsvToPcFax = 2, CsvToDeviceFax = 4, CsvToDeviceEMail = 8 };
enum CsvExportKind : int { CsvExportPcFax = 1, CsvExportDeviceFax = 2, CsvExportDeviceEMail = 4 };

// Slots of the column assignment: column indexes, -1 when not assigned.
constexpr size_t kCsvSlots = 5;

constexpr LONG kCsvNoMemory = LONG(0x80000000);

class CCSVFile : public CStdioFile {
public:
    // Lines in the file's encoding: ANSI (the system code page) or UTF-8; nothing is written in
    // the other codes.
    void WriteString(LPCWSTR text) override;
    BOOL ReadString(std::basic_string<WCHAR>& line) override;

    // One record into fields (emptied first): the number of fields, -1 when the file ended before
    // a record began or inside a quoted field (fields then holds the ones completed), or
    // kCsvNoMemory.
    LONG ReadLine(std::vector<WString>& fields);
    // The fields as one record: 0, or kCsvNoMemory.
    LONG WriteLine(const std::vector<WString>& fields);

    // Opens for reading, others reading and writing, and reads past a UTF-8 byte-order mark; a
    // file without a mark is UTF-8 when it is valid UTF-8 beyond ASCII, else ANSI. 0,
    // ABIF_E_FAILED for a UTF-16 mark (the file closed), or the open's file error.
    DWORD OpenForImport(LPCWSTR path, DWORD area, const char* where);

    int m_nEncoding = CsvUnknown;
};

// The first record's fields: 0 also for an empty file or a first record ending inside an open
// quote (columns then holds the fields completed); else the file error or ABIF_E_FAILED.
[[nodiscard]] DWORD ReadCsvFirstLine(LPCWSTR path, std::vector<WString>& columns);
// Empties source and fills it with a record of the destination's category for each acceptable
// row, its Ids counting on from 1; the title row, when there is one, is never imported. 0, the
// file error, ABIF_E_FAILED or ABIF_E_MEMORY (the records added until then staying).
[[nodiscard]] DWORD ReadCsvAll(LPCWSTR path, int destination, CAbifData& source, const int columnAssignment[kCsvSlots],
                               BOOL firstRowIsTitle);

// One category of data as CSV, the file made whole beside path before it replaces it; an
// unknown kind makes an empty file. In the ANSI code page when it holds every text, else in
// UTF-8 behind its byte-order mark (which the reader takes), so that no text is lost. 0,
// ABIF_S_EXPORTED_UTF8 for a UTF-8 file, or the file error.
[[nodiscard]] DWORD ExportCsv(LPCWSTR path, int kind, const CAbifData& data);

}  // namespace abif
