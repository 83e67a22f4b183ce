// CSV files are outside input: any bytes read as lines of the file's encoding, any record shape
// checked before its fields are used.
#include "csv_file.h"

#include "abif_entries.h"
#include "abif_file_error.h"
#include "abif_log.h"

#include <afxwin.h>

#include <cstdio>
#include <cstring>
#include <new>

namespace abif {
namespace {

constexpr WCHAR kQuote = 0x22;
constexpr WCHAR kComma = 0x2C;
constexpr WCHAR kCr = 0x0D;
constexpr WCHAR kLf = 0x0A;

UINT codePageOf(int encoding) { return encoding == CsvUtf8 ? CP_UTF8 : CP_ACP; }

constexpr BYTE kUtf8Mark[3] = {0xEF, 0xBB, 0xBF};

// Whether the ANSI code page holds the text: every character has its own byte or bytes there
// and comes back from them unchanged (no default character, no best-fit stand-in).
bool fitsAnsi(const WString& text) {
    if (text.empty()) return true;
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), int(text.size()), nullptr, 0, nullptr,
                                      &usedDefault);
    if (n <= 0 || usedDefault) return false;
    std::string bytes(size_t(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), int(text.size()), bytes.data(), n, nullptr,
                        &usedDefault);
    WString back(bytes.size(), WCHAR(0));
    const int units = MultiByteToWideChar(CP_ACP, 0, bytes.data(), n, back.data(), int(back.size()));
    back.resize(size_t(units > 0 ? units : 0));
    return !usedDefault && back == text;
}

// Whether bytes without a byte-order mark are UTF-8 rather than ANSI: valid UTF-8 holding at
// least one byte beyond ASCII (pure ASCII reads the same either way).
bool looksUtf8(const std::string& bytes) {
    bool beyondAscii = false;
    for (char c : bytes) beyondAscii |= static_cast<unsigned char>(c) >= 0x80;
    return beyondAscii && MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), nullptr,
                                              0) > 0;
}

// The field of a slot, or null when the slot names no column of the record.
const WString* slotField(const std::vector<WString>& fields, const int assignment[kCsvSlots], size_t slot) {
    const int column = assignment[slot];
    return column >= 0 && size_t(column) < fields.size() ? &fields[size_t(column)] : nullptr;
}

// A record of the destination from one row: 0, or ABIF_E_MEMORY when it could not be stored.
DWORD importRow(const std::vector<WString>& fields, int destination, CAbifData& source,
                const int assignment[kCsvSlots], int64_t now) {
    const WString* name = slotField(fields, assignment, 0);
    const WString* number = slotField(fields, assignment, 1);
    if (!name || !number || name->empty() || number->empty()) return ABIF_OK;
    switch (destination) {
    case CsvToDeviceFaxPlain:
    case CsvToDeviceFax: return AddFaxEntry(source, *name, *number);
    case CsvToPcFax:
        return AddPcFaxEntry(source, *name, *number, slotField(fields, assignment, 2), slotField(fields, assignment, 3),
                             now);
    case CsvToDeviceEMail: return AddEMailEntry(source, *name, *number);
    default: return ABIF_OK;
    }
}

}  // namespace

void CCSVFile::WriteString(LPCWSTR text) {
    if (m_nEncoding != CsvAnsi && m_nEncoding != CsvUtf8) return;
    const UINT cp = codePageOf(m_nEncoding);
    const int units = int(std::char_traits<WCHAR>::length(text));
    const int n = WideCharToMultiByte(cp, 0, text, units, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return;
    std::string bytes(size_t(n), '\0');
    WideCharToMultiByte(cp, 0, text, units, bytes.data(), n, nullptr, nullptr);
    WriteText(bytes.data(), bytes.size());
}

BOOL CCSVFile::ReadString(std::basic_string<WCHAR>& line) {
    std::string bytes;
    line.clear();
    if (!ReadLineRaw(bytes)) return FALSE;
    if (bytes.empty()) return TRUE;
    // A byte gives at most one unit in both encodings: one conversion into room enough.
    line.resize(bytes.size());
    const int units =
        MultiByteToWideChar(codePageOf(m_nEncoding), 0, bytes.data(), int(bytes.size()), line.data(), int(line.size()));
    line.resize(size_t(units > 0 ? units : 0));
    return TRUE;
}

LONG CCSVFile::ReadLine(std::vector<WString>& fields) {
    try {
        m_bText = true;
        fields.clear();
        WString line;
        if (!ReadString(line)) return -1;
        size_t pos = 0;
        while (pos < line.size()) {
            WString field;
            if (line[pos] == kQuote) {
                for (;;) {
                    ++pos;  // the opening quote, or the second of a doubled one
                    size_t close = line.find(kQuote, pos);
                    while (close == WString::npos) {
                        field.append(line, pos, WString::npos);
                        field.push_back(kCr);
                        field.push_back(kLf);
                        if (!ReadString(line)) return -1;
                        pos = 0;
                        close = line.find(kQuote);
                    }
                    field.append(line, pos, close - pos);
                    pos = close + 1;
                    if (pos < line.size() && line[pos] == kQuote) {
                        field.push_back(kQuote);
                        continue;
                    }
                    break;
                }
            }
            const size_t comma = line.find(kComma, pos);
            const size_t end = comma == WString::npos ? line.size() : comma;
            field.append(line, pos, end - pos);
            fields.push_back(std::move(field));
            pos = end;
            if (pos < line.size()) {
                ++pos;
                if (pos == line.size()) fields.emplace_back();
            }
        }
        return LONG(fields.size());
    } catch (const std::bad_alloc&) {
        return kCsvNoMemory;
    } catch (const std::length_error&) {
        return kCsvNoMemory;
    }
}

LONG CCSVFile::WriteLine(const std::vector<WString>& fields) {
    try {
        m_bText = false;
        WString record;
        for (size_t i = 0; i < fields.size(); ++i) {
            const WString& f = fields[i];
            if (f.find_first_of(WTEXT("\",\r\n")) == WString::npos) {
                record += f;
            } else {
                record.push_back(kQuote);
                for (size_t k = 0; k < f.size(); ++k) {
                    const WCHAR c = f[k];
                    if (c == kQuote) {
                        record += WTEXT("\"\"");
                    } else if (c == kCr) {
                        record.push_back(kLf);
                        if (k + 1 < f.size() && f[k + 1] == kLf) ++k;
                    } else {
                        record.push_back(c);
                    }
                }
                record.push_back(kQuote);
            }
            if (i + 1 < fields.size()) record.push_back(kComma);
        }
        record += WTEXT("\r\n");
        WriteString(record.c_str());
        return 0;
    } catch (const std::bad_alloc&) {
        return kCsvNoMemory;
    }
}

DWORD CCSVFile::OpenForImport(LPCWSTR path, DWORD area, const char* where) {
    CFileException e;
    if (!Open(path, modeRead | shareDenyNone, &e)) return fileErrorResult(area, where, e);
    try {
        BYTE head[3] = {};
        const UINT n = Read(head, 3);
        if (n == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
            m_nEncoding = CsvUtf8;
            return ABIF_OK;
        }
        if (n >= 2 && ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF))) {
            m_nEncoding = head[0] == 0xFF ? CsvUtf16Le : CsvUtf16Be;
            Abort();
            return ABIF_E_FAILED;
        }
        // Without a mark: UTF-8 when the whole file reads as UTF-8 beyond ASCII (as spreadsheets
        // and scripts write it), else the ANSI code page.
        std::string all(reinterpret_cast<const char*>(head), n);
        char chunk[8192];
        for (UINT got; (got = Read(chunk, sizeof chunk)) > 0;) all.append(chunk, got);
        m_nEncoding = looksUtf8(all) ? CsvUtf8 : CsvAnsi;
        Seek(0, begin);
        return ABIF_OK;
    } catch (const CFileException& failed) {
        Abort();
        return fileErrorResult(area, where, failed);
    }
}

DWORD ReadCsvFirstLine(LPCWSTR path, std::vector<WString>& columns) {
    DebugLog::Info(LogImport, "ReadCsvFirstLine: Start\n");
    columns.clear();
    CCSVFile f;
    DWORD rc = f.OpenForImport(path, LogImport, "ReadCsvFirstLine");
    if (rc == ABIF_OK) {
        try {
            if (f.ReadLine(columns) == kCsvNoMemory) rc = ABIF_E_MEMORY;
        } catch (const CFileException& e) {
            rc = fileErrorResult(LogImport, "ReadCsvFirstLine", e);
        }
        f.Abort();
    }
    DebugLog::Result(rc == ABIF_OK, LogImport, "ReadCsvFirstLine: (0x%x)\n", unsigned(rc));
    return rc;
}

DWORD ReadCsvAll(LPCWSTR path, int destination, CAbifData& source, const int columnAssignment[kCsvSlots],
                 BOOL firstRowIsTitle) {
    DebugLog::Info(LogImport, "ReadCsvAll: Start\n");
    CWaitCursor wait;
    CCSVFile f;
    DWORD rc = f.OpenForImport(path, LogImport, "ReadCsvAll");
    if (rc == ABIF_OK || rc == ABIF_E_FAILED) {
        source.RemoveAll();
        source.myFax.limit = source.fax.limit = source.eMail.limit = kNoLimit;
    }
    if (rc == ABIF_OK) {
        try {
            std::vector<WString> fields;
            bool title = firstRowIsTitle != FALSE;
            const int64_t now = nowSeconds();
            for (;;) {
                const LONG got = f.ReadLine(fields);
                if (got == kCsvNoMemory) {
                    rc = ABIF_E_MEMORY;
                    break;
                }
                if (got < 0) break;
                if (title) {
                    title = false;
                    continue;
                }
                if ((rc = importRow(fields, destination, source, columnAssignment, now))) break;
            }
        } catch (const CFileException& e) {
            rc = fileErrorResult(LogImport, "ReadCsvAll", e);
        } catch (const std::bad_alloc&) {
            rc = ABIF_E_MEMORY;
        }
        f.Abort();
    }
    DebugLog::Result(rc == ABIF_OK, LogImport, "ReadCsvAll: (0x%x)\n", unsigned(rc));
    return rc;
}

DWORD ExportCsv(LPCWSTR path, int kind, const CAbifData& data) {
    CWaitCursor wait;
    try {
        std::vector<std::vector<WString>> records;
        const auto id = [](WORD v) {
            char digits[8];
            std::snprintf(digits, sizeof digits, "%u", unsigned(v));
            return WString(digits, digits + std::strlen(digits));
        };
        switch (kind) {
        case CsvExportPcFax:
            for (const CAbifMyFaxData& r : data.myFax.all())
                records.push_back({ABIF_TEXT(r, Name), ABIF_TEXT(r, FaxNumber), ABIF_TEXT(r, Company), ABIF_TEXT(r, Note)});
            break;
        case CsvExportDeviceFax:
            for (const CAbifFaxData& r : data.fax.all())
                records.push_back({id(r.Id), ABIF_TEXT(r, Name), ABIF_TEXT(r, FaxNumber)});
            break;
        case CsvExportDeviceEMail:
            for (const CAbifEMailData& r : data.eMail.all())
                records.push_back({id(r.Id), ABIF_TEXT(r, Name), ABIF_TEXT(r, Address)});
            break;
        default: break;
        }
        // The ANSI code page when it holds every text; otherwise no text may turn into the
        // default character, and the file is UTF-8 with the mark that tells its readers so.
        bool ansi = true;
        for (const auto& fields : records)
            for (const WString& field : fields) ansi = ansi && fitsAnsi(field);
        CCSVFile f;
        f.m_nEncoding = ansi ? CsvAnsi : CsvUtf8;
        const DWORD rc = replaceWhole(path, f, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite, LogImport,
                                      "Export", [&] {
                                          if (!ansi) f.Write(kUtf8Mark, sizeof kUtf8Mark);
                                          for (const auto& fields : records)
                                              if (f.WriteLine(fields) == kCsvNoMemory) throw std::bad_alloc();
                                      });
        if (rc == ABIF_OK && !ansi) {
            DebugLog::Info(LogImport, "Export: UTF-8, a text beyond the ANSI code page\n");
            return ABIF_S_EXPORTED_UTF8;
        }
        return rc;
    } catch (const std::bad_alloc&) {
        return ABIF_E_MEMORY;
    }
}

}  // namespace abif
