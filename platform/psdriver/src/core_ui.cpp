// The core's IPrintCoreUI2 over a description. Lists cross as double-NUL-terminated ANSI texts;
// every answer is given only whole: a missing or too small buffer gets E_OUTOFMEMORY and the
// size needed, and nothing is written into it.
#include "psdriver/core_ui.h"

#include <cstring>
#include <map>
#include <memory>

namespace plat::ppd {
namespace {

// The driver's own features, with their options in order; the first is the default unless the
// table names another.
struct OwnFeature {
    const char* keyword;
    std::vector<std::string> options;
    const char* defaultOption;
    const char* displayName;
};

const std::vector<OwnFeature>& ownFeatures() {
    static const std::vector<OwnFeature> table = {
        {"%Orientation", {"Portrait", "Landscape", "RotatedLandscape"}, "Portrait", "Orientation"},
        {"%PagePerSheet", {"1", "2", "4", "6", "9", "16", "Booklet"}, "1", "Pages per Sheet"},
        {"%PageOrder", {"FrontToBack", "BackToFront"}, "FrontToBack", "Page Order"},
        {"%MetafileSpooling", {"True", "False"}, "False", "EMF Spooling"},
        {"%OutputFormat", {"Speed", "Portability", "EPS", "Archive"}, "Speed", "PostScript Output Option"},
        {"%TTDownloadFormat", {"Automatic", "Outline", "Bitmap", "NativeTrueType"}, "Automatic", "TrueType Font Download Option"},
        {"%OutputPSLevel", {"1", "2", "3"}, "3", "PostScript Language Level"},
        {"%PSErrorHandler", {"True", "False"}, "True", "Send PostScript Error Handler"},
        {"%Mirroring", {"True", "False"}, "False", "Mirrored Output"},
        {"%Negative", {"True", "False"}, "False", "Negative Output"},
        {"%CtrlDAfter", {"True", "False"}, "False", "Send Ctrl-D After Each Job"},
    };
    return table;
}

const OwnFeature* ownFeature(std::string_view keyword) {
    for (const OwnFeature& f : ownFeatures())
        if (keyword == f.keyword) return &f;
    return nullptr;
}

HRESULT answer(const void* data, DWORD bytes, void* out, DWORD size, PDWORD needed) {
    if (needed) *needed = bytes;
    if (!out || size < bytes) return E_OUTOFMEMORY;
    std::memcpy(out, data, bytes);
    return S_OK;
}

HRESULT answerList(const std::vector<std::string>& items, PSTR out, DWORD size, PDWORD needed) {
    std::string list;
    for (const std::string& s : items) {
        list += s;
        list += '\0';
    }
    list += '\0';
    return answer(list.data(), DWORD(list.size()), out, size, needed);
}

HRESULT answerWide(const std::string& text, DWORD type, PDWORD dataType, PBYTE out, DWORD size, PDWORD needed) {
    if (dataType) *dataType = type;
    if (type == kAttrAscii) return answer(text.c_str(), DWORD(text.size() + 1), out, size, needed);
    std::basic_string<WCHAR> wide;
    for (unsigned char c : text) wide += WCHAR(c);
    return answer(wide.c_str(), DWORD((wide.size() + 1) * sizeof(WCHAR)), out, size, needed);
}

// A multi-string of at most `bytes` bytes, read only inside them; false when it is not closed
// there.
bool readList(PCSTR list, DWORD bytes, std::vector<std::string>* items) {
    if (!list) return false;
    DWORD at = 0;
    while (at < bytes) {
        const char* s = list + at;
        const void* end = std::memchr(s, 0, bytes - at);
        if (!end) return false;
        const DWORD n = DWORD(static_cast<const char*>(end) - s);
        if (n == 0) return true;
        items->emplace_back(s, n);
        at += n + 1;
    }
    return false;
}

// Micrometres of a length in points.
LONG micrometres(double points) { return LONG(points * 25400.0 / 72.0 + 0.5); }

class CoreUi final : public IPrintCoreUI2 {
public:
    CoreUi(const PpdFile& ppd, bool landscape) : ppd_(ppd) {
        for (const Feature& f : ppd_.features)
            current_[f.keyword] = !f.defaultOption.empty() ? f.defaultOption
                                  : f.options.empty()      ? std::string()
                                                           : f.options.front().keyword;
        for (const OwnFeature& f : ownFeatures()) current_[f.keyword] = f.defaultOption;
        if (landscape) current_["%Orientation"] = "Landscape";
        // The constraints against each feature, found once: the plug-ins ask for every item at
        // every change.
        for (const Constraint& c : ppd_.constraints)
            if (c.feature1 != c.feature2 && known(c.feature1)) against_[c.feature2].push_back(&c);
    }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPrintCoreUI2)) {
            *out = static_cast<IPrintCoreUI2*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(InterlockedIncrement(&refs_)); }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG left = InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return ULONG(left);
    }
    STDMETHODIMP DrvGetDriverSetting(PVOID, PCSTR, PVOID, DWORD, PDWORD, PDWORD) override { return E_NOTIMPL; }
    STDMETHODIMP DrvUpgradeRegistrySetting(HANDLE, PCSTR, PCSTR) override { return E_NOTIMPL; }
    STDMETHODIMP DrvUpdateUISetting(PVOID, PVOID, DWORD, DWORD) override { return E_NOTIMPL; }

    STDMETHODIMP GetOptions(POEMUIOBJ, DWORD, PCSTR requested, DWORD cbIn, PSTR out, DWORD size,
                            PDWORD needed) override {
        std::vector<std::string> features;
        if (requested) {
            if (!readList(requested, cbIn, &features)) return E_INVALIDARG;
        } else {
            features = allFeatures();
        }
        std::vector<std::string> pairs;
        for (const std::string& f : features) {
            const auto at = current_.find(f);
            if (at == current_.end()) continue;
            pairs.push_back(f);
            pairs.push_back(at->second);
        }
        if (pairs.empty()) return E_INVALIDARG;
        return answerList(pairs, out, size, needed);
    }

    STDMETHODIMP SetOptions(POEMUIOBJ, DWORD, PCSTR list, DWORD cbIn, PDWORD result) override {
        std::vector<std::string> items;
        if (!readList(list, cbIn, &items) || items.empty() || items.size() % 2) return E_INVALIDARG;
        // All pairs or none: an unknown feature or option changes nothing.
        for (size_t i = 0; i < items.size(); i += 2)
            if (!hasOption(items[i], items[i + 1])) return E_INVALIDARG;
        for (size_t i = 0; i < items.size(); i += 2) current_[items[i]] = items[i + 1];
        // The plug-ins mark and settle conflicts themselves; the core reports what remains.
        if (result) *result = anyConflict() ? kSetOptionsConflictRemained : kSetOptionsNoConflict;
        return S_OK;
    }

    STDMETHODIMP EnumConstrainedOptions(POEMUIOBJ, DWORD, PCSTR feature, PSTR out, DWORD size,
                                        PDWORD needed) override {
        if (!feature || !known(feature)) return E_INVALIDARG;
        std::vector<std::string> constrained;
        if (against_.count(std::string_view(feature)))
            for (const std::string& option : optionsOf(feature))
                if (!reasons(feature, option).empty()) constrained.push_back(option);
        return answerList(constrained, out, size, needed);
    }

    STDMETHODIMP WhyConstrained(POEMUIOBJ, DWORD, PCSTR feature, PCSTR option, PSTR out, DWORD size,
                                PDWORD needed) override {
        if (!feature || !option || !hasOption(feature, option)) return E_INVALIDARG;
        return answerList(reasons(feature, option), out, size, needed);
    }

    STDMETHODIMP GetGlobalAttribute(POEMUIOBJ, DWORD, PCSTR name, PDWORD type, PBYTE out, DWORD size,
                                    PDWORD needed) override {
        if (!name) return E_INVALIDARG;
        const std::string_view n(name);
        if (n == "ColorDevice") {
            const Attribute* a = ppd_.attribute("ColorDevice");
            const BOOL value = a && a->value == "True";
            if (type) *type = kAttrBool;
            return answer(&value, sizeof value, out, size, needed);
        }
        if (n == "NickName" || n == "ShortNickName" || n == "ModelName" || n == "Product" || n == "PCFileName") {
            const Attribute* a = ppd_.attribute(n);
            if (!a) return E_INVALIDARG;
            return answerWide(a->value, n == "PCFileName" || n == "Product" ? kAttrAscii : kAttrUnicode, type, out,
                              size, needed);
        }
        return E_INVALIDARG;
    }

    STDMETHODIMP GetFeatureAttribute(POEMUIOBJ, DWORD, PCSTR feature, PCSTR name, PDWORD type, PBYTE out,
                                     DWORD size, PDWORD needed) override {
        if (!feature || !name) return E_INVALIDARG;
        const std::string_view n(name);
        if (const OwnFeature* own = ownFeature(feature)) {
            if (n == "DisplayName") return answerWide(own->displayName, kAttrUnicode, type, out, size, needed);
            if (n == "DefaultOption") return answerWide(own->defaultOption, kAttrAscii, type, out, size, needed);
            if (n == "OpenGroupType") return answerWide("", kAttrAscii, type, out, size, needed);
            return E_INVALIDARG;
        }
        const Feature* f = ppd_.feature(feature);
        if (!f) return E_INVALIDARG;
        if (n == "DisplayName")
            return answerWide(f->translation.empty() ? f->keyword : f->translation, kAttrUnicode, type, out, size, needed);
        if (n == "DefaultOption") return answerWide(f->defaultOption, kAttrAscii, type, out, size, needed);
        // The one group the driver names: the installable options; every other feature has none.
        if (n == "OpenGroupType")
            return answerWide(f->group == "InstallableOptions" ? f->group : std::string(), kAttrAscii, type, out,
                              size, needed);
        if (n == "OpenUIType") return answerWide(f->uiType, kAttrAscii, type, out, size, needed);
        return E_INVALIDARG;
    }

    STDMETHODIMP GetOptionAttribute(POEMUIOBJ, DWORD, PCSTR feature, PCSTR option, PCSTR name, PDWORD type,
                                    PBYTE out, DWORD size, PDWORD needed) override {
        if (!feature || !option || !name || !hasOption(feature, option)) return E_INVALIDARG;
        const std::string_view n(name);
        const Feature* f = ppd_.feature(feature);
        if (!f) {
            if (n == "DisplayName") return answerWide(option, kAttrUnicode, type, out, size, needed);
            return E_INVALIDARG;
        }
        const Option* o = findOption(*f, option);
        if (n == "DisplayName")
            return answerWide(o->translation.empty() ? o->keyword : o->translation, kAttrUnicode, type, out, size, needed);
        if (n == "Invocation") {
            if (type) *type = kAttrBinary;
            return answer(o->invocation.data(), DWORD(o->invocation.size()), out, size, needed);
        }
        if (f->keyword == "PageSize" && n == "PaperDimension") {
            for (const PaperDimension& d : ppd_.paperDimensions)
                if (d.size == o->keyword) {
                    const SIZEL value{micrometres(d.width), micrometres(d.height)};
                    if (type) *type = kAttrSize;
                    return answer(&value, sizeof value, out, size, needed);
                }
            return E_INVALIDARG;
        }
        if (f->keyword == "PageSize" && n == "ImageableArea") {
            for (const ImageableArea& a : ppd_.imageableAreas)
                if (a.size == o->keyword) {
                    const RECTL value{micrometres(a.left), micrometres(a.top), micrometres(a.right),
                                      micrometres(a.bottom)};
                    if (type) *type = kAttrRect;
                    return answer(&value, sizeof value, out, size, needed);
                }
            return E_INVALIDARG;
        }
        return E_INVALIDARG;
    }

    STDMETHODIMP EnumFeatures(POEMUIOBJ, DWORD, PSTR out, DWORD size, PDWORD needed) override {
        return answerList(allFeatures(), out, size, needed);
    }

    STDMETHODIMP EnumOptions(POEMUIOBJ, DWORD, PCSTR feature, PSTR out, DWORD size, PDWORD needed) override {
        if (!feature || !known(feature)) return E_INVALIDARG;
        return answerList(optionsOf(feature), out, size, needed);
    }

    STDMETHODIMP QuerySimulationSupport(HANDLE, DWORD, PBYTE, DWORD, PDWORD) override { return E_NOTIMPL; }

    std::vector<std::pair<std::string, std::string>> pairs() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const std::string& f : allFeatures()) out.emplace_back(f, current_.at(f));
        return out;
    }

private:
    std::vector<std::string> allFeatures() const {
        std::vector<std::string> list;
        for (const Feature& f : ppd_.features) list.push_back(f.keyword);
        for (const OwnFeature& f : ownFeatures()) list.push_back(f.keyword);
        return list;
    }
    bool known(std::string_view feature) const { return ownFeature(feature) || ppd_.feature(feature); }
    std::vector<std::string> optionsOf(std::string_view feature) const {
        if (const OwnFeature* own = ownFeature(feature)) return own->options;
        std::vector<std::string> list;
        if (const Feature* f = ppd_.feature(feature))
            for (const Option& o : f->options) list.push_back(o.keyword);
        return list;
    }
    bool hasOption(std::string_view feature, std::string_view option) const {
        for (const std::string& o : optionsOf(feature))
            if (o == option) return true;
        return false;
    }
    // A constraint's side holds for an option: the option itself, or for "any" every option but
    // the ones that mean off.
    static bool matches(const std::string& wanted, const std::string& option) {
        if (!wanted.empty()) return wanted == option;
        return option != "None" && option != "False" && option != "Off";
    }
    std::string currentOf(const std::string& feature) const {
        const auto at = current_.find(feature);
        return at == current_.end() ? std::string() : at->second;
    }
    // The current settings that forbid `option` of `feature`, as feature/option pairs.
    std::vector<std::string> reasons(const std::string& feature, const std::string& option) const {
        std::vector<std::string> list;
        const auto against = against_.find(feature);
        if (against == against_.end()) return list;
        for (const Constraint* constraint : against->second) {
            const Constraint& c = *constraint;
            if (!matches(c.option2, option)) continue;
            const std::string& now = currentRef(c.feature1);
            if (!matches(c.option1, now)) continue;
            bool listed = false;
            for (size_t i = 0; i + 1 < list.size(); i += 2) listed = listed || list[i] == c.feature1;
            if (listed) continue;
            list.push_back(c.feature1);
            list.push_back(now);
        }
        return list;
    }
    bool anyConflict() const {
        for (const auto& [feature2, constraints] : against_) {
            if (!known(feature2)) continue;
            const std::string& second = currentRef(feature2);
            for (const Constraint* c : constraints)
                if (matches(c->option2, second) && matches(c->option1, currentRef(c->feature1))) return true;
        }
        return false;
    }
    const std::string& currentRef(std::string_view feature) const {
        const auto at = current_.find(feature);
        return at == current_.end() ? kNoOption : at->second;
    }

    static inline const std::string kNoOption;
    LONG refs_ = 1;
    PpdFile ppd_;
    std::map<std::string, std::string, std::less<>> current_;
    std::map<std::string, std::vector<const Constraint*>, std::less<>> against_;
};

}  // namespace

IPrintCoreUI2* createCoreUi(const PpdFile& ppd, bool landscape) { return new CoreUi(ppd, landscape); }

std::vector<std::pair<std::string, std::string>> currentOptions(IPrintCoreUI2* core) {
    // Only interfaces made here are asked; anything else has no options to tell.
    auto* mine = dynamic_cast<CoreUi*>(core);
    return mine ? mine->pairs() : std::vector<std::pair<std::string, std::string>>{};
}

}  // namespace plat::ppd
