// The backup file. A backup is built whole in memory and written to a file of its own beside
// the target, which then replaces the target; a restore reads into a scratch container and
// hands its records over only when every check has passed.
#include "pab_backup.h"

#include "abif_cipher.h"
#include "abif_file_error.h"
#include "abif_log.h"
#include "pab_packets.h"
#include "sti_command.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace abif {
namespace {

constexpr char kUniversalExit[] = "\x1B%-12345X";
constexpr size_t kUniversalExitBytes = 9;
constexpr char kIdentifier[] = "VELDA-AIO-COR";
constexpr size_t kIdentifierCheckBytes = 14;  // the identifier and its zero byte
constexpr DWORD kFormatVersion = 0x00100007;
constexpr DWORD kDataVersion = 1;
constexpr DWORD kEncodingNone = 0;
constexpr DWORD kEncodingBlowfish = 2;
constexpr size_t kHeaderBytes = 64;
constexpr size_t kDataHeadBytes = 16;
constexpr size_t kPacketCount = 8;
constexpr char kLanguageLine[] = "PJL ENTER LANGUAGE=DOWNLOAD";

// Header fields by offset.
constexpr size_t kBuildTimeAt = 16, kVersionAt = 32, kDataLengthAt = 44, kDataSumAt = 48, kEncodingAt = 56,
                 kHeaderSumAt = 60;

// The device a backup is computed for, whatever device it came from.
constexpr PabDeviceLimits kBackupLimits{100, 10, 32, 200, 6, 1, 1};

constexpr WCHAR kSettingsSection[] = WTEXT("Backup");
constexpr WCHAR kKeySetting[] = WTEXT("Key");

DWORD be32(const BYTE* p) { return stiGetBE32(p); }
void putBe32(BYTE* p, DWORD v) { stiPutBE32(p, v); }

DWORD wordSum(const BYTE* p, size_t bytes) {
    DWORD sum = 0;
    for (size_t i = 0; i + 4 <= bytes; i += 4) sum += be32(p + i);
    return sum;
}

int hexDigit(WCHAR c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%Y%m%d%H%M" of the local time.
std::string timeText() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    char text[32];
    std::snprintf(text, sizeof text, "%04u%02u%02u%02u%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute);
    return text;
}

WString widen(const std::string& s) { return WString(s.begin(), s.end()); }

// The eight packets of the book in their order, each a request with lock kind and passcode 0.
DWORD buildPackets(const CAbifData& book, std::vector<BYTE> packets[kPacketCount], PabTextCut& cut) {
    const PabCredentials none;
    DWORD rc;
    if ((rc = CPabData::MakeDeleteRequest(PabBook::EMail, kBackupLimits, book, none, packets[0])) ||
        (rc = CPabData::MakeWriteRequest(PabBook::EMail, book, none, packets[1], &cut)) ||
        (rc = CPabData::MakeDeleteRequest(PabBook::Fax, kBackupLimits, book, none, packets[2])) ||
        (rc = CPabData::MakeWriteRequest(PabBook::Fax, book, none, packets[3], &cut)) ||
        (rc = CPabData::MakeDeleteRequest(PabBook::Server, kBackupLimits, book, none, packets[4])) ||
        (rc = CPabData::MakeWriteRequest(PabBook::Server, book, none, packets[5], &cut)) ||
        (rc = CPabData::MakeWriteRequest(PabBook::Subject, book, none, packets[6], &cut)) ||
        (rc = CPabData::MakeWriteRequest(PabBook::Body, book, none, packets[7], &cut)))
        return rc;
    return ABIF_OK;
}

// The whole file's bytes for the book; cut gets the first text its packets had to cut.
DWORD buildFile(const CAbifData& book, std::vector<BYTE>& file, PabTextCut& cut) {
    std::unique_ptr<CAbifData> holder;
    const CAbifData* sorted = CAbifData::SortedView(book, holder);
    if (!sorted) return ABIF_E_MEMORY;
    std::vector<BYTE> packets[kPacketCount];
    if (DWORD rc = buildPackets(*sorted, packets, cut)) return rc;
    size_t length = kDataHeadBytes + 4 * kPacketCount;
    for (const auto& p : packets) length += p.size();
    length = (length + 7) / 8 * 8;
    std::vector<BYTE> data(length, 0);
    putBe32(&data[0], kDataVersion);
    putBe32(&data[4], DWORD(kDataHeadBytes + 4 * kPacketCount));
    putBe32(&data[8], DWORD(kPacketCount));
    size_t at = kDataHeadBytes + 4 * kPacketCount;
    for (size_t i = 0; i < kPacketCount; ++i) {
        putBe32(&data[kDataHeadBytes + 4 * i], DWORD(packets[i].size()));
        std::memcpy(&data[at], packets[i].data(), packets[i].size());
        at += packets[i].size();
    }
    BYTE key[kBackupKeyBytes];
    backupKey(key);
    blowfishEncrypt(key, LONG(kBackupKeyBytes), data.data(), data.data(), LONG(data.size()), BlockOrder::BigEndian);

    const std::string stamp = timeText();
    const std::string prologue = std::string(kUniversalExit) + "@PJL\r\n@PJL COMMENT BUILD=" + stamp +
                                 "\r\n@PJL COMMENT VERSION:BACKUP=" + stamp + "\r\n@PJL ENTER LANGUAGE=DOWNLOAD\r\n";
    BYTE header[kHeaderBytes] = {};
    std::memcpy(header, kIdentifier, sizeof kIdentifier - 1);
    std::memcpy(header + kBuildTimeAt, stamp.data(), stamp.size());
    putBe32(header + kVersionAt, kFormatVersion);
    putBe32(header + kDataLengthAt, DWORD(data.size()));
    putBe32(header + kDataSumAt, wordSum(data.data(), data.size()));
    putBe32(header + kEncodingAt, kEncodingBlowfish);
    putBe32(header + kHeaderSumAt, wordSum(header, kHeaderSumAt));
    file.assign(prologue.begin(), prologue.end());
    file.insert(file.end(), header, header + kHeaderBytes);
    file.insert(file.end(), data.begin(), data.end());
    file.insert(file.end(), kUniversalExit, kUniversalExit + kUniversalExitBytes);
    return ABIF_OK;
}

struct FormatError {};

void readExactly(CPabFile& f, void* out, size_t n) {
    if (f.Read(out, UINT(n)) != n) throw FormatError{};
}

// The restore's steps 2 to 10 into `scratch`.
DWORD readBackup(CPabFile& f, CAbifData& scratch) {
    char exitBytes[kUniversalExitBytes];
    readExactly(f, exitBytes, kUniversalExitBytes);
    if (std::memcmp(exitBytes, kUniversalExit, kUniversalExitBytes) != 0) return ABIF_E_FORMAT;
    for (;;) {
        std::basic_string<WCHAR> line;
        if (!f.ReadString(line)) return ABIF_E_FORMAT;
        if (line.empty() || line[0] != '@') return ABIF_E_FORMAT;
        const WString command = widen(kLanguageLine);
        if (line.compare(1, command.size(), command) == 0) break;
    }
    BYTE header[kHeaderBytes];
    readExactly(f, header, kHeaderBytes);
    if (wordSum(header, kHeaderSumAt) != be32(header + kHeaderSumAt) ||
        std::memcmp(header, kIdentifier, kIdentifierCheckBytes) != 0 || be32(header + kVersionAt) != kFormatVersion)
        return ABIF_E_FORMAT;
    // The length is checked against what the file holds before anything is allocated for it.
    const DWORD length = be32(header + kDataLengthAt);
    const ULONGLONG left = f.GetLength() - f.GetPosition();
    if (length % 8 != 0 || length < kDataHeadBytes || ULONGLONG(length) + kUniversalExitBytes > left)
        return ABIF_E_FORMAT;
    std::vector<BYTE> data(length);
    readExactly(f, data.data(), length);
    if (wordSum(data.data(), length) != be32(header + kDataSumAt)) return ABIF_E_FORMAT;
    const DWORD encoding = be32(header + kEncodingAt);
    if (encoding == kEncodingBlowfish) {
        BYTE key[kBackupKeyBytes];
        backupKey(key);
        blowfishDecrypt(key, LONG(kBackupKeyBytes), data.data(), data.data(), LONG(length), BlockOrder::BigEndian);
    } else if (encoding != kEncodingNone) {
        return ABIF_E_FORMAT;
    }
    const DWORD offset = be32(&data[4]);
    const DWORD count = be32(&data[8]);
    if (be32(&data[0]) != kDataVersion || offset > length || count < 1 ||
        uint64_t(offset) != kDataHeadBytes + 4 * uint64_t(count))
        return ABIF_E_FORMAT;
    uint64_t end = offset;
    for (DWORD i = 0; i < count; ++i) end += be32(&data[kDataHeadBytes + 4 * i]);
    if (end > length) return ABIF_E_FORMAT;
    size_t at = offset;
    for (DWORD i = 0; i < count; ++i) {
        const DWORD n = be32(&data[kDataHeadBytes + 4 * i]);
        if (DWORD rc = CPabData::ParseReadReply(scratch, data.data() + at, n)) return rc;
        at += n;
    }
    scratch.SortAll();
    readExactly(f, exitBytes, kUniversalExitBytes);
    if (std::memcmp(exitBytes, kUniversalExit, kUniversalExitBytes) != 0) return ABIF_E_FORMAT;
    return ABIF_OK;
}

DWORD fileError(const char* where, const CFileException& e) { return fileErrorResult(LogBackup, where, e); }

}  // namespace

void backupKey(BYTE key[kBackupKeyBytes]) {
    std::memcpy(key, kDefaultBackupKey, kBackupKeyBytes);
    WCHAR text[2 * kBackupKeyBytes + 2] = {};
    const WString ini = moduleSidePath(WTEXT(".INI"));
    const DWORD n = GetPrivateProfileStringW(kSettingsSection, kKeySetting, WTEXT(""), text, DWORD(std::size(text)),
                                             ini.c_str());
    if (n != 2 * kBackupKeyBytes) return;
    BYTE parsed[kBackupKeyBytes];
    for (size_t i = 0; i < kBackupKeyBytes; ++i) {
        const int hi = hexDigit(text[2 * i]), lo = hexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return;
        parsed[i] = BYTE(hi * 16 + lo);
    }
    std::memcpy(key, parsed, kBackupKeyBytes);
}

void CPabFile::WriteString(LPCWSTR text) {
    const std::string bytes = ansiText(text);
    Write(bytes.data(), UINT(bytes.size()));
}

DWORD CPabUtil::DoBackup(LPCWSTR path, const CAbifData& data) {
    std::vector<BYTE> bytes;
    PabTextCut cut;
    try {
        if (DWORD rc = buildFile(data, bytes, cut)) return rc;
    } catch (const std::bad_alloc&) {
        return ABIF_E_MEMORY;
    }
    CPabFile f;
    const DWORD rc =
        replaceWhole(path, f, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary | CFile::shareDenyWrite,
                     LogBackup, "CPabUtil::DoBackup", [&] { f.Write(bytes.data(), UINT(bytes.size())); });
    // A backup that had to cut a text holds it as a device would: the caller says so.
    return rc == ABIF_OK && cut.any ? AbifTextCutNotice(cut.type, cut.field) : rc;
}

DWORD CPabUtil::DoRestore(LPCWSTR path, CAbifData& data) {
    CPabFile f;
    CFileException e;
    if (!f.Open(path, CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone, &e))
        return fileError("CPabUtil::DoRestore", e);
    try {
        // The scratch container takes the caller's limits, so a full category fails here too.
        std::unique_ptr<CAbifData> scratch(new CAbifData);
        scratch->TakeLimits(data);
        if (DWORD rc = readBackup(f, *scratch)) return rc;
        f.Close();
        data.SwapRecords(*scratch);
        return ABIF_OK;
    } catch (const FormatError&) {
        return ABIF_E_FORMAT;
    } catch (const CFileException& failed) {
        return fileError("CPabUtil::DoRestore", failed);
    } catch (const std::bad_alloc&) {
        return ABIF_E_MEMORY;
    }
}

}  // namespace abif
