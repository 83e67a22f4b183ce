// The job-control context and the check of job-control texts over ownerstamp's character walk.
#include "ps_jclcontext.h"

#include <cstring>

#include "ownerstamp_core.h"
#include "ps_devmode.h"
#include "ps_jobinfo.h"
#include "ps_memory.h"
#include "ps_option_config.h"
#include "ps_pdvalue.h"

namespace {

constexpr FieldLimitRow row(SHORT id, DWORD flags, WORD minimum, WORD maximum) {
    return FieldLimitRow{id, 0, flags, {}, minimum, maximum, {}};
}

const FieldLimitRow kBuiltInLimits[kJclLimitRows] = {
    row(kJclFieldHost, 0x8000F, 0, 32),
    row(kJclFieldOwner, 0x4000F, 0, 0),
    row(kJclFieldDocument, 0xE000F, 0, 24),
    row(kJclFieldJobName, 0xE000F, 0, 24),
};

// Cuts to at most `n` bytes; with `dbcs` a double-byte character of code page 932 is not split.
void cutText(char* text, size_t n, bool dbcs) {
    size_t i = 0;
    while (text[i]) {
        const size_t size = (dbcs && IsDBCSLeadByteEx(932, BYTE(text[i])) && text[i + 1]) ? 2 : 1;
        if (i + size > n) break;
        i += size;
    }
    text[i] = 0;
}

}  // namespace

int ValidateJobControlText(char* text, DWORD flags, WORD minimum, WORD maximum) {
    if (!text) return kJclBadCharacter;
    if ((flags & kJclCutToMaximum) && maximum) cutText(text, maximum, (flags & 0x8) != 0);
    const size_t length = std::strlen(text);
    if ((flags & kJclRefuseEmpty) && length == 0) return kJclEmpty;
    if (maximum && length > maximum) return kJclTooLong;
    if (flags & kJclCheckMaximumOnly) return kJclValid;
    if (minimum && length < minimum) return kJclTooShort;
    if (length == 0) return kJclValid;
    if (ownerstamp_core::Owner_WalkCharacters(text, int(length), WORD(flags & 0xFFFF)) != 0) return kJclBadCharacter;
    if (flags & kJclRefuseControls)
        for (size_t i = 0; i < length; ++i)
            if (BYTE(text[i]) < 0x20 || BYTE(text[i]) == 0x7F) return kJclBadCharacter;
    return kJclValid;
}

int ValidateJobControlTextW(const WCHAR* text, DWORD flags, WORD minimum, WORD maximum, char* out, DWORD outBytes) {
    if (!text || !out || outBytes == 0) return kJclBadCharacter;
    out[0] = 0;
    const UINT codePage = (flags & 0xC) ? 932 : CP_ACP;
    if (text[0] && WideCharToMultiByte(codePage, 0, text, -1, out, int(outBytes), nullptr, nullptr) <= 0) {
        out[0] = 0;
        return kJclBadCharacter;
    }
    out[outBytes - 1] = 0;
    return ValidateJobControlText(out, flags, minimum, maximum);
}

JclContext::JclContext(const DEVMODEW* publicDevmode, PrinterDataValue* values, JobInfoBlock* info)
    : publicDevmode_(publicDevmode), values_(values), info_(info) {
    privateDevmode_ = publicDevmode ? FindPrivateDevmode(publicDevmode) : nullptr;
    if (values_) {
        const DWORD jcl = values_->GetSupportType(0);
        mode_ = (jcl >= 1 && jcl <= 3) ? jcl : kJclNone;
    }
    std::memcpy(limits_, kBuiltInLimits, sizeof kBuiltInLimits);
    const FieldLimitRow* model = nullptr;
    const WORD type = privateDevmode_ ? GetDevmodePrinterType(privateDevmode_) : 0;
    if (CallModelFunction(OUPF_FUNCID_GETJCLFIELDLIMITS, type, 0, reinterpret_cast<ULONG_PTR>(&model)) && model) {
        // Each of the model's rows replaces the built-in row of its id; ids without one are left.
        for (const FieldLimitRow* r = model; r->id != 0; ++r)
            for (FieldLimitRow& mine : limits_)
                if (mine.id == r->id) mine = *r;
    }
    if (values_) presets_ = PsNew<OptionConfigFile>(values_->Printer());
    if (privateDevmode_) settings_ = PsNew<DmValue>(static_cast<void*>(privateDevmode_), values_, presets_);
}

JclContext::~JclContext() {
    PsDelete(settings_);
    PsDelete(presets_);
}

const FieldLimitRow* JclContext::Limit(SHORT id) const {
    for (const FieldLimitRow& r : limits_) {
        if (r.id == 0) break;
        if (r.id == id) return &r;
    }
    return nullptr;
}

BOOL JclContext::GetSetting(const char* keyword, DWORD type, void* out, DWORD size) const {
    return settings_ && settings_->Get(keyword, type, out, size, FALSE);
}
