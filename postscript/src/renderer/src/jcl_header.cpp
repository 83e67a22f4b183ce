// The job-control header and trailer. Values come from the job information block, the
// printer's values and the job's settings; every one is cleaned before it enters a line, so a
// document or user name can never end a line and add commands of its own to the device's job.
#include "ps_jcl_header.h"

#include <cstring>
#include <string>

#include "ps_devmode.h"
#include "ps_jclcontext.h"
#include "ps_jobinfo.h"
#include "ps_option_config.h"
#include "ps_pdvalue.h"
#include "textcodec.h"

namespace {

using WString = std::basic_string<WCHAR>;

constexpr DWORD kCapFullOwnerA = 0x4;
constexpr DWORD kCapFullOwnerB = 0x20000;
constexpr DWORD kCapEncrypted = 0x10000;
constexpr DWORD kCapDocumentComment = 0x80000;
constexpr DWORD kCapServerPassword = 0x200;

std::string fromWide(const WCHAR* text, UINT codePage) {
    if (!text || !text[0]) return {};
    const int n = WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string out(size_t(n), '\0');
    if (WideCharToMultiByte(codePage, 0, text, -1, out.data(), n, nullptr, nullptr) <= 0) return {};
    out.resize(size_t(n - 1));
    return out;
}

WString toWide(const char* text, UINT codePage) {
    if (!text || !text[0]) return {};
    const int n = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
    if (n <= 1) return {};
    WString out(size_t(n), 0);
    if (MultiByteToWideChar(codePage, 0, text, -1, out.data(), n) <= 0) return {};
    out.resize(size_t(n - 1));
    return out;
}

std::string utf8(const WCHAR* text) { return fromWide(text, CP_UTF8); }
std::string ansiToUtf8(const char* text, UINT codePage = CP_ACP) { return utf8(toWide(text, codePage).c_str()); }

std::string clean(std::string text) {
    JobText_CleanLine(&text);
    return text;
}

// Cuts UTF-8 text to at most n bytes without splitting a character.
std::string cutUtf8(std::string text, size_t n) {
    if (text.size() <= n) return text;
    size_t i = n;
    while (i > 0 && (BYTE(text[i]) & 0xC0) == 0x80) --i;
    text.resize(i);
    return text;
}

size_t wideLength(const WCHAR* text) {
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

class Writer {
public:
    Writer(const JclContext& c, OutputBuffer* out) : c_(c), out_(out), mode_(c.Mode()) {}

    void line(const std::string& text) {
        out_->Write(text.data(), DWORD(text.size()));
        out_->Write("\r\n", 2);
    }
    void uel() { out_->Write("\x1b%-12345X", 9); }
    void setLine(const char* name, const std::string& value, bool quoted = false) {
        if (mode_ < kJclPjl) return;
        const std::string v = clean(value);
        line(std::string("@PJL SET ") + name + (quoted ? "=\"" + v + "\"" : "=" + v));
    }
    void commentLine(const char* name, const std::string& value, bool quoted = false) {
        if (mode_ < kJclPjl) return;
        const std::string v = clean(value);
        line(std::string("@PJL COMMENT ") + name + (quoted ? "=\"" + v + "\"" : "=" + v));
    }
    void commentLineW(const char* name, const WCHAR* value, bool quoted = false) {
        commentLine(name, fromWide(value, CP_ACP), quoted);
    }
    void rawJobAttr(const std::string& text) {
        const std::string v = clean(text);
        if (v.empty()) return;
        if (mode_ == kJclBare) line(v);
        else if (mode_ == kJclPjlAttributes) line("@PJL SET JOBATTR=\"" + v + "\"");
    }
    void jobAttrItem(const char* name, const std::string& value) {
        const std::string item = std::string("@") + name + "=" + clean(value);
        if (mode_ == kJclBare) line(item);
        else if (mode_ == kJclPjlAttributes) line("@PJL SET JOBATTR=\"" + item + "\"");
    }
    void jobAttrItemW(const char* name, const WCHAR* value) { jobAttrItem(name, fromWide(value, CP_ACP)); }
    void enterLanguage() {
        if (mode_ == kJclBare) line("@PL>PostScript");
        else if (mode_ >= kJclPjl) line("@PJL ENTER LANGUAGE=POSTSCRIPT");
    }
    void endOfJob() {
        if (mode_ == kJclBare) line("@EOJO");
        else if (mode_ >= kJclPjl) line("@PJL EOJ");
    }

    bool cap(DWORD bit) const { return c_.Values()->HasCapability(bit) != FALSE; }
    std::string ansiSlot(DWORD id) const {
        char text[130] = {};
        return c_.Info()->GetTextA(id, text, sizeof text) ? text : "";
    }

    void shortOwner();
    void fullOwner();
    void hostName();
    void nupItem();
    void dateTime();
    void jobType(int type);
    void secureUserName();
    void jobName();

    const JclContext& c_;
    OutputBuffer* out_;
    DWORD mode_;
};

bool accountStatus(const JclContext& c) { return c.Values()->GetJobAccountStatus(kPdPrinter) != FALSE; }

void Writer::shortOwner() {
    const DWORD archivon = c_.Values()->GetSupportType(1);
    const bool kindOne = archivon == 1;
    const bool withPassword = archivon == 3 || (archivon == 2 && cap(kCapServerPassword));
    if (kindOne) {
        if (accountStatus(c_)) rawJobAttr(ansiSlot(kJobInfoOwnerItem));
        return;
    }
    rawJobAttr(ansiSlot(kJobInfoHostAddressItem));
    nupItem();
    if (!accountStatus(c_)) return;
    std::string owner;
    switch (c_.Values()->GetSpecifyJobOwner(kPdPrinter)) {
        case 0: case 3: case 7: case 8: {
            WCHAR user[260] = {}, host[70] = {};
            (void)c_.Info()->GetTextW(kJobInfoUserName, user, sizeof user);
            (void)c_.Info()->GetTextW(kJobInfoMachineName, host, sizeof host);
            owner = "@" + utf8(user) + "\\" + utf8(host);
            break;
        }
        case 1: case 4: case 5: case 6: owner = "@" + ansiToUtf8(ansiSlot(kJobInfoOwnerName).c_str()); break;
        default: break;
    }
    jobAttrItem("JOAU", cutUtf8(owner, 32));
    const std::string password = ansiSlot(kJobInfoOwnerPassword);
    if (withPassword && !password.empty()) jobAttrItem(cap(kCapEncrypted) ? "JOEP" : "JOAP", password);
}

void Writer::hostName() {
    WCHAR host[70] = {};
    std::string value;
    if (c_.Info()->GetTextW(kJobInfoMachineName, host, sizeof host)) {
        const FieldLimitRow* row = c_.Limit(kJclFieldHost);
        const size_t n = wideLength(host);
        const bool fits = !row || ((!row->minimum || n >= row->minimum) && (!row->maximum || n <= row->maximum));
        if (fits) value = clean(utf8(host));
    }
    jobAttrItem("CNAM", value.empty() ? "UnknownHost" : value);
}

void Writer::nupItem() {
    const WORD n = c_.Info()->GetWord(kJobInfoPagesPerSheet);
    jobAttrItem("NLPP", n <= 1 ? std::string("1") : "N" + std::to_string(n));
}

void Writer::fullOwner() {
    JobAccountInfo record;
    DefaultJobAccountInfo(&record);
    (void)c_.Info()->GetRecord(kJobInfoAccount, &record, sizeof record);
    WCHAR password[17] = {};
    // At most 16 characters: a longer owner password leaves the record's own, and so does none
    // (the account tool's answer is the record's own).
    if (c_.Info()->IsSet(kJobInfoOwnerPassword) && c_.Info()->GetTextW(kJobInfoOwnerPassword, password, 2 + 4 * 16))
        std::memcpy(record.password, password, sizeof password);
    rawJobAttr(ansiSlot(kJobInfoHostAddressItem));
    hostName();
    nupItem();
    if (accountStatus(c_)) {
        const DWORD kind = c_.Values()->GetSpecifyJobOwner(kPdPrinter);
        WCHAR name[260] = {};
        // The owner name is read into room for 32 characters; a longer one is refused there.
        const bool read = (kind == 1 || kind == 5) ? c_.Info()->GetTextW(kJobInfoOwnerName, name, 2 + 4 * 32)
                                                   : c_.Info()->GetTextW(kJobInfoUserName, name, sizeof name);
        std::string value;
        if (read) {
            const FieldLimitRow* row = c_.Limit(kJclFieldOwner);
            const size_t n = wideLength(name);
            const bool fits = !row || ((!row->minimum || n >= row->minimum) && (!row->maximum || n <= row->maximum));
            if (fits) value = clean(utf8(name));
        }
        jobAttrItem("JOAU", value.empty() ? "UnknownUser" : value);
        jobAttrItemW("JOEP", record.password);
    }
    WCHAR document[600] = {};
    const bool haveDocument = c_.Info()->GetTextW(kJobInfoDocumentName, document, sizeof document);
    const FieldLimitRow* docRow = c_.Limit(kJclFieldDocument);
    if (cap(kCapDocumentComment)) {
        if (haveDocument) {
            size_t n = wideLength(document);
            if (docRow && docRow->maximum && n > docRow->maximum) {
                n = docRow->maximum;
                // A surrogate pair is not split.
                if (n > 0 && document[n - 1] >= 0xD800 && document[n - 1] <= 0xDBFF) --n;
                document[n] = 0;
            }
        }
        commentLine("DNAME", utf8(document));
    } else {
        if (record.chargeUserId[0]) {
            jobAttrItemW("ACID", record.chargeUserId);
            jobAttrItemW("ACEP", record.chargePassword);
        }
        char checked[600] = {};
        if (haveDocument && docRow &&
            ValidateJobControlTextW(document, docRow->flags, docRow->minimum, docRow->maximum, checked,
                                    sizeof checked) == kJclValid &&
            checked[0])
            jobAttrItem("ACNA", ansiToUtf8(checked, (docRow->flags & 0xC) ? 932 : CP_ACP));
    }
    dateTime();
}

void Writer::dateTime() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char date[32], time[32];
    std::snprintf(date, sizeof date, "%02d/%02d/%04d", now.wMonth, now.wDay, now.wYear);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", now.wHour, now.wMinute, now.wSecond);
    const WString d = toWide(date, CP_ACP), t = toWide(time, CP_ACP);
    commentLineW("DATE", d.c_str());
    commentLineW("TIME", t.c_str());
}

void Writer::jobType(int type) {
    const bool encrypted = cap(kCapEncrypted);
    const std::string pin = ansiSlot(kJobInfoSecurePin);
    switch (type) {
        case kJclSecure:
            if (mode_ == kJclBare) {
                jobAttrItem("ACPR", "CONFIDENTIAL");
                if (!pin.empty()) jobAttrItem(encrypted ? "EPWD" : "ACPW", pin);
            } else {
                setLine("HOLD", "STORE");
                if (!pin.empty()) {
                    setLine("HOLDTYPE", "PRIVATE");
                    setLine(encrypted ? "HOLDENCRYPTKEY" : "HOLDKEY", pin, true);
                }
            }
            break;
        case kJclProof:
            if (mode_ == kJclBare) jobAttrItem("ACPR", "PROOF");
            else setLine("HOLD", "PROOF");
            break;
        case kJclDelayed: {
            WORD start = 0;
            if (!c_.GetSetting("$StartPrintTime", kDmU16, &start, sizeof start)) break;
            const int hour = start >> 8, minute = start & 0xFF;
            if (hour > 23 || minute > 59) break;
            SYSTEMTIME now;
            GetLocalTime(&now);
            SYSTEMTIME at = now;
            at.wHour = WORD(hour);
            at.wMinute = WORD(minute);
            at.wSecond = at.wMilliseconds = 0;
            if (hour * 60 + minute < now.wHour * 60 + now.wMinute) {
                FILETIME ft;
                if (!SystemTimeToFileTime(&at, &ft)) break;
                unsigned long long v = (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
                v += 864000000000ULL;  // one day
                ft.dwLowDateTime = DWORD(v);
                ft.dwHighDateTime = DWORD(v >> 32);
                if (!FileTimeToSystemTime(&ft, &at)) break;
            }
            char text[32];
            std::snprintf(text, sizeof text, "%4d:%02d:%02d:%02d:%02d", at.wYear, at.wMonth, at.wDay, at.wHour,
                          at.wMinute);
            jobAttrItem("PRTM", text);
            break;
        }
        default: break;
    }
}

void Writer::secureUserName() {
    const std::string value = ansiToUtf8(ansiSlot(kJobInfoSecureUserName).c_str());
    if (value.empty()) return;
    if (mode_ == kJclBare) jobAttrItem("ACID", value);
    else setLine("USERNAME", value, true);
}

void Writer::jobName() {
    char how[16] = {};
    const bool input = c_.GetSetting("$SpecifyDocName", kDmOption, how, sizeof how) && std::strcmp(how, "Input") == 0;
    WCHAR name[256] = {};
    // Room for 127 characters: a longer document name is refused and no job name is sent.
    if (!c_.Info()->GetTextW(input ? kJobInfoSettingsDocName : kJobInfoDocumentName, name, 512)) return;
    const FieldLimitRow* row = c_.Limit(kJclFieldJobName);
    if (!row) return;
    char checked[600] = {};
    if (ValidateJobControlTextW(name, row->flags, row->minimum, row->maximum, checked, sizeof checked) != kJclValid)
        return;
    const std::string value = ansiToUtf8(checked, (row->flags & 0xC) ? 932 : CP_ACP);
    if (mode_ == kJclBare) jobAttrItem("ACNA", value);
    else setLine("JOBNAME", value, true);
}

}  // namespace

int DecideJobType(const JclContext& c) {
    char text[32] = {};
    if (!c.GetSetting("$JobType", kDmOption, text, sizeof text)) return kJclNormal;
    int type = kJclNormal;
    if (std::strcmp(text, "Secure") == 0) type = kJclSecure;
    else if (std::strcmp(text, "Proof") == 0) type = kJclProof;
    else if (std::strcmp(text, "Delay") == 0) type = kJclDelayed;
    if (type == kJclNormal) return type;
    if (!IsOptionInstalled(c.Values()->Printer(), c.PrivateDevmode())) return kJclNormal;
    if (type == kJclSecure || type == kJclProof) {
        char user[130] = {};
        if (!c.Info()->GetTextA(kJobInfoSecureUserName, user, sizeof user) || !user[0]) return kJclNormal;
    }
    if (type == kJclProof && c.PublicDevmode()->dmCopies < 2) return kJclNormal;
    return type;
}

BOOL WriteJobHeader(const JclContext& c, OutputBuffer* buffer, BOOL /*metafileFlag*/) {
    if (!c.IsComplete() || !buffer || !c.Values() || !c.Info()) return FALSE;
    WCHAR given[64] = {};
    if (c.GetSetting("$DocumentName", kDmWideText, given, sizeof given) && given[0])
        c.Info()->SetText(kJobInfoSettingsDocName, given);
    if (c.Mode() == kJclNone) return TRUE;
    Writer w(c, buffer);
    w.uel();
    w.setLine("STRINGCODESET", "UTF8");
    if (w.cap(kCapFullOwnerA) || w.cap(kCapFullOwnerB)) w.fullOwner();
    else w.shortOwner();
    const int type = DecideJobType(c);
    if (type != kJclNormal) {
        w.jobType(type);
        if (type != kJclDelayed) w.secureUserName();
        w.jobName();
    }
    w.enterLanguage();
    return TRUE;
}

BOOL WriteJobTrailer(const JclContext& c, OutputBuffer* buffer) {
    if (!c.IsComplete() || !buffer) return FALSE;
    if (c.Mode() == kJclNone) return TRUE;
    Writer w(c, buffer);
    w.uel();
    w.endOfJob();
    return TRUE;
}
