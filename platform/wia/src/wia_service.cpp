// The WIA service's item tree and property store: a driver's items, each holding its
// properties (name, value, the value before the application's write, access and valid values),
// and the wias calls a driver makes on them.
#include <windows.h>
#include <wingdi.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "plat_wia.h"

namespace {

struct Property {
    PROPID id = 0;
    WString name;
    PROPVARIANT value{};
    PROPVARIANT old{};
    ULONG access = WIA_PROP_READ | WIA_PROP_NONE;
    LONG min = 0, nominal = 0, max = 0, step = 0;
    std::vector<LONG> list;
    std::vector<GUID> guids;
};

class Item final : public IWiaDrvItem {
public:
    Item(LONG flags, const WCHAR* name, const WCHAR* fullName, LONG contextBytes)
        : flags_(flags), name_(name ? name : WTEXT("")), fullName_(fullName ? fullName : WTEXT("")),
          context_(size_t(contextBytes > 0 ? contextBytes : 0)) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown) return E_NOINTERFACE;
        *ppv = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG left = --refs_;
        if (!left) delete this;
        return left;
    }
    STDMETHODIMP GetItemFlags(LONG* flags) override { return flags ? (*flags = flags_, S_OK) : E_INVALIDARG; }
    STDMETHODIMP GetDeviceSpecContext(BYTE** context) override {
        if (!context) return E_INVALIDARG;
        *context = context_.empty() ? nullptr : context_.data();
        return S_OK;
    }
    STDMETHODIMP GetFullItemName(BSTR* name) override { return text(fullName_, name); }
    STDMETHODIMP GetItemName(BSTR* name) override { return text(name_, name); }
    STDMETHODIMP AddItemToFolder(IWiaDrvItem* folder) override {
        auto* parent = static_cast<Item*>(folder);
        if (!parent || parent_ || !(parent->flags_ & WiaItemTypeFolder)) return E_INVALIDARG;
        parent_ = parent;
        AddRef();  // the folder's reference
        parent->children_.push_back(this);
        return S_OK;
    }
    STDMETHODIMP UnlinkItemTree(LONG) override {
        for (Item* child : std::vector<Item*>(children_)) child->UnlinkItemTree(0);
        return RemoveItemFromFolder(0);
    }
    STDMETHODIMP RemoveItemFromFolder(LONG) override {
        if (!parent_) return S_OK;
        auto& siblings = parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
        parent_ = nullptr;
        Release();
        return S_OK;
    }
    STDMETHODIMP FindItemByName(LONG, BSTR fullName, IWiaDrvItem** item) override {
        if (!fullName || !item) return E_INVALIDARG;
        *item = find(fullName);
        if (!*item) return S_FALSE;
        (*item)->AddRef();
        return S_OK;
    }
    STDMETHODIMP FindChildItemByName(BSTR name, IWiaDrvItem** item) override {
        if (!name || !item) return E_INVALIDARG;
        *item = nullptr;
        for (Item* child : children_)
            if (child->name_ == name) *item = child;
        if (!*item) return S_FALSE;
        (*item)->AddRef();
        return S_OK;
    }
    STDMETHODIMP GetParentItem(IWiaDrvItem** item) override { return hand(parent_, item); }
    STDMETHODIMP GetFirstChildItem(IWiaDrvItem** item) override {
        return hand(children_.empty() ? nullptr : children_.front(), item);
    }
    STDMETHODIMP GetNextSiblingItem(IWiaDrvItem** item) override {
        Item* next = nullptr;
        if (parent_) {
            auto& siblings = parent_->children_;
            auto at = std::find(siblings.begin(), siblings.end(), this);
            if (at + 1 != siblings.end()) next = *(at + 1);
        }
        return hand(next, item);
    }
    STDMETHODIMP DumpItemData(BSTR* data) override { return GetFullItemName(data); }

    // This item or one below it with that full name, or none.
    Item* find(WStringView fullName) {
        if (fullName_ == fullName) return this;
        for (Item* child : children_)
            if (Item* found = child->find(fullName)) return found;
        return nullptr;
    }
    Item* root() {
        Item* top = this;
        while (top->parent_) top = top->parent_;
        return top;
    }
    Property* property(PROPID id) {
        for (Property& p : properties_)
            if (p.id == id) return &p;
        return nullptr;
    }
    Property* property(const PROPSPEC& named) {
        if (named.ulKind == PRSPEC_PROPID) return property(named.propid);
        if (named.ulKind != PRSPEC_LPWSTR || !named.lpwstr) return nullptr;
        for (Property& p : properties_)
            if (p.name == named.lpwstr) return &p;
        return nullptr;
    }
    Property& add(PROPID id) {
        if (Property* p = property(id)) return *p;
        properties_.emplace_back();
        properties_.back().id = id;
        return properties_.back();
    }
    std::vector<Property>& properties() { return properties_; }

private:
    ~Item() {
        for (Property& p : properties_) PropVariantClear(&p.value), PropVariantClear(&p.old);
        for (Item* child : children_) child->parent_ = nullptr, child->Release();
    }
    static HRESULT text(const WString& s, BSTR* out) {
        if (!out) return E_INVALIDARG;
        *out = SysAllocStringLen(s.data(), UINT(s.size()));
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    static HRESULT hand(Item* item, IWiaDrvItem** out) {
        if (!out) return E_INVALIDARG;
        *out = item;
        if (!item) return S_FALSE;
        item->AddRef();
        return S_OK;
    }

    std::atomic<ULONG> refs_{1};
    LONG flags_;
    WString name_, fullName_;
    std::vector<BYTE> context_;
    Item* parent_ = nullptr;
    std::vector<Item*> children_;
    // A deque would keep addresses; the store hands out none past one call.
    std::vector<Property> properties_;
};

Item* itemOf(BYTE* context) { return reinterpret_cast<Item*>(context); }

bool valid(const Property& p, const PROPVARIANT& v) {
    if (p.access & WIA_PROP_RANGE) return v.vt == VT_I4 && v.lVal >= p.min && v.lVal <= p.max;
    if (p.access & WIA_PROP_FLAG) return (v.vt == VT_I4 || v.vt == VT_UI4) && !(v.lVal & ~p.max);
    if (p.access & WIA_PROP_LIST) {
        if (v.vt == VT_CLSID)
            return v.puuid && std::find(p.guids.begin(), p.guids.end(), *v.puuid) != p.guids.end();
        return std::find(p.list.begin(), p.list.end(), v.lVal) != p.list.end();
    }
    return true;
}

HRESULT write(Item* item, PROPID id, const PROPVARIANT& v) {
    Property* p = item ? item->property(id) : nullptr;
    if (!p) return E_INVALIDARG;
    PROPVARIANT copy;
    const HRESULT hr = PropVariantCopy(&copy, &v);
    if (FAILED(hr)) return hr;
    PropVariantClear(&p->value);
    p->value = copy;
    return S_OK;
}

// The property's current value (and its value before the write) as a copy.
HRESULT read(Item* item, PROPID id, VARTYPE vt, BOOL mustExist, PROPVARIANT* now, PROPVARIANT* before) {
    if (!item) return E_INVALIDARG;
    Property* p = item->property(id);
    if (!p) return mustExist ? E_INVALIDARG : S_FALSE;
    if (vt != VT_EMPTY && p->value.vt != vt && !(vt == VT_I4 && p->value.vt == VT_UI4)) return DISP_E_TYPEMISMATCH;
    HRESULT hr = PropVariantCopy(now, &p->value);
    if (SUCCEEDED(hr) && before) {
        hr = PropVariantCopy(before, p->old.vt == VT_EMPTY ? &p->value : &p->old);
        if (FAILED(hr)) PropVariantClear(now);
    }
    return hr;
}

PROPVARIANT longValue(LONG l) {
    PROPVARIANT v{};
    v.vt = VT_I4;
    v.lVal = l;
    return v;
}

BOOL* changedSlot(PROPID id, WIA_PROPERTY_CONTEXT* context) {
    if (!context) return nullptr;
    for (ULONG i = 0; i < context->cProps; ++i)
        if (context->pProps[i] == id) return &context->pChanged[i];
    return nullptr;
}

}  // namespace

extern "C" {

HRESULT WINAPI wiasCreateDrvItem(LONG flags, BSTR name, BSTR fullName, IWiaMiniDrv* driver, LONG contextBytes,
                                 BYTE** context, IWiaDrvItem** item) {
    if (!name || !fullName || !driver || !item || contextBytes < 0) return E_INVALIDARG;
    auto* made = new (std::nothrow) Item(flags, name, fullName, contextBytes);
    if (!made) return E_OUTOFMEMORY;
    *item = made;
    if (context) made->GetDeviceSpecContext(context);
    return S_OK;
}

HRESULT WINAPI wiasGetDrvItem(BYTE* context, IWiaDrvItem** item) {
    if (!context || !item) return E_INVALIDARG;
    *item = itemOf(context);
    return S_OK;
}

HRESULT WINAPI wiasGetContextFromName(BYTE* context, LONG, BSTR name, BYTE** found) {
    if (!context || !name || !found) return E_INVALIDARG;
    Item* item = itemOf(context)->root()->find(name);
    *found = reinterpret_cast<BYTE*>(item);
    return item ? S_OK : E_INVALIDARG;
}

HRESULT WINAPI wiasSetItemPropNames(BYTE* context, LONG count, PROPID* ids, LPOLESTR* names) {
    if (!context || count < 0 || (count && (!ids || !names))) return E_INVALIDARG;
    Item* item = itemOf(context);
    for (LONG i = 0; i < count; ++i) {
        if (!names[i]) return E_INVALIDARG;
        item->add(ids[i]).name = names[i];
    }
    return S_OK;
}

HRESULT WINAPI wiasSetItemPropAttribs(BYTE* context, LONG count, PROPSPEC* which, PWIA_PROPERTY_INFO info) {
    if (!context || count < 0 || (count && (!which || !info))) return E_INVALIDARG;
    Item* item = itemOf(context);
    for (LONG i = 0; i < count; ++i) {
        Property* p = item->property(which[i]);
        if (!p) return E_INVALIDARG;
        const WIA_PROPERTY_INFO& w = info[i];
        p->access = w.lAccessFlags;
        p->list.clear();
        p->guids.clear();
        if (w.lAccessFlags & WIA_PROP_RANGE) {
            p->min = w.ValidVal.Range.Min, p->nominal = w.ValidVal.Range.Nom, p->max = w.ValidVal.Range.Max;
            p->step = w.ValidVal.Range.Inc;
        } else if (w.lAccessFlags & WIA_PROP_FLAG) {
            p->nominal = w.ValidVal.Flag.Nom, p->max = w.ValidVal.Flag.ValidBits;
        } else if ((w.lAccessFlags & WIA_PROP_LIST) && w.vt == VT_CLSID) {
            if (w.ValidVal.ListGuid.cNumList < 0 || (w.ValidVal.ListGuid.cNumList && !w.ValidVal.ListGuid.pList))
                return E_INVALIDARG;
            p->guids.assign(w.ValidVal.ListGuid.pList, w.ValidVal.ListGuid.pList + w.ValidVal.ListGuid.cNumList);
        } else if (w.lAccessFlags & WIA_PROP_LIST) {
            if (w.ValidVal.List.cNumList < 0 || (w.ValidVal.List.cNumList && !w.ValidVal.List.pList))
                return E_INVALIDARG;
            const LONG* values = reinterpret_cast<const LONG*>(w.ValidVal.List.pList);
            p->list.assign(values, values + w.ValidVal.List.cNumList);
            p->nominal = w.ValidVal.List.Nom;
        }
    }
    return S_OK;
}

HRESULT WINAPI wiasWriteMultiple(BYTE* context, ULONG count, const PROPSPEC* which, const PROPVARIANT* values) {
    if (!context || (count && (!which || !values))) return E_INVALIDARG;
    Item* item = itemOf(context);
    for (ULONG i = 0; i < count; ++i) {
        Property* p = item->property(which[i]);
        if (!p) return E_INVALIDARG;
        const HRESULT hr = write(item, p->id, values[i]);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT WINAPI wiasReadMultiple(BYTE* context, ULONG count, const PROPSPEC* which, PROPVARIANT* values,
                                PROPVARIANT* old) {
    if (!context || (count && (!which || !values))) return E_INVALIDARG;
    Item* item = itemOf(context);
    for (ULONG i = 0; i < count; ++i) {
        Property* p = item->property(which[i]);
        const HRESULT hr = p ? read(item, p->id, VT_EMPTY, TRUE, &values[i], old ? &old[i] : nullptr) : E_INVALIDARG;
        if (FAILED(hr)) {
            for (ULONG j = 0; j < i; ++j) PropVariantClear(&values[j]), old ? (void)PropVariantClear(&old[j]) : void();
            return hr;
        }
    }
    return S_OK;
}

HRESULT WINAPI wiasReadPropLong(BYTE* context, PROPID id, LONG* value, LONG* old, BOOL mustExist) {
    if (!context || !value) return E_INVALIDARG;
    PROPVARIANT now{}, before{};
    const HRESULT hr = read(itemOf(context), id, VT_I4, mustExist, &now, &before);
    if (hr != S_OK) return hr;
    *value = now.lVal;
    if (old) *old = before.lVal;
    return S_OK;
}

HRESULT WINAPI wiasWritePropLong(BYTE* context, PROPID id, LONG value) {
    if (!context) return E_INVALIDARG;
    Property* p = itemOf(context)->property(id);
    if (!p) return E_INVALIDARG;
    PROPVARIANT v = longValue(value);
    if (p->value.vt == VT_UI4) v.vt = VT_UI4;
    return write(itemOf(context), id, v);
}

HRESULT WINAPI wiasReadPropStr(BYTE* context, PROPID id, BSTR* value, BSTR* old, BOOL mustExist) {
    if (!context || !value) return E_INVALIDARG;
    *value = nullptr;
    if (old) *old = nullptr;
    PROPVARIANT now{}, before{};
    const HRESULT hr = read(itemOf(context), id, VT_BSTR, mustExist, &now, &before);
    if (hr != S_OK) return hr;
    *value = now.bstrVal;
    if (old)
        *old = before.bstrVal;
    else
        PropVariantClear(&before);
    return S_OK;
}

HRESULT WINAPI wiasWritePropStr(BYTE* context, PROPID id, BSTR value) {
    if (!context) return E_INVALIDARG;
    PROPVARIANT v{};
    v.vt = VT_BSTR;
    v.bstrVal = value;
    return write(itemOf(context), id, v);
}

HRESULT WINAPI wiasReadPropGuid(BYTE* context, PROPID id, GUID* value, GUID* old, BOOL mustExist) {
    if (!context || !value) return E_INVALIDARG;
    PROPVARIANT now{}, before{};
    const HRESULT hr = read(itemOf(context), id, VT_CLSID, mustExist, &now, &before);
    if (hr != S_OK) return hr;
    *value = *now.puuid;
    if (old) *old = *before.puuid;
    PropVariantClear(&now);
    PropVariantClear(&before);
    return S_OK;
}

HRESULT WINAPI wiasWritePropGuid(BYTE* context, PROPID id, GUID value) {
    if (!context) return E_INVALIDARG;
    PROPVARIANT v{};
    v.vt = VT_CLSID;
    v.puuid = &value;
    return write(itemOf(context), id, v);
}

HRESULT WINAPI wiasSetValidListLong(BYTE* context, PROPID id, ULONG count, LONG nominal, LONG* values) {
    if (!context || (count && !values)) return E_INVALIDARG;
    Property* p = itemOf(context)->property(id);
    if (!p) return E_INVALIDARG;
    p->access = (p->access & WIA_PROP_RW) | WIA_PROP_LIST;
    p->list.assign(values, values + count);
    p->nominal = nominal;
    return S_OK;
}

HRESULT WINAPI wiasSetValidRangeLong(BYTE* context, PROPID id, LONG min, LONG nominal, LONG max, LONG step) {
    if (!context) return E_INVALIDARG;
    Property* p = itemOf(context)->property(id);
    if (!p) return E_INVALIDARG;
    p->access = (p->access & WIA_PROP_RW) | WIA_PROP_RANGE;
    p->min = min, p->nominal = nominal, p->max = max, p->step = step;
    p->list.clear();
    return S_OK;
}

HRESULT WINAPI wiasCreatePropContext(ULONG namedCount, PROPSPEC* which, ULONG extraCount, PROPID* extra,
                                     WIA_PROPERTY_CONTEXT* context) {
    if (!context || (namedCount && !which) || (extraCount && !extra)) return E_INVALIDARG;
    context->cProps = 0;
    context->pProps = nullptr;
    context->pChanged = nullptr;
    const ULONG total = namedCount + extraCount;
    auto* ids = static_cast<PROPID*>(CoTaskMemAlloc(sizeof(PROPID) * (total ? total : 1)));
    auto* changed = static_cast<BOOL*>(CoTaskMemAlloc(sizeof(BOOL) * (total ? total : 1)));
    if (!ids || !changed) {
        CoTaskMemFree(ids);
        CoTaskMemFree(changed);
        return E_OUTOFMEMORY;
    }
    ULONG n = 0;
    // The written properties by number (a name is resolved by the service before this).
    for (ULONG i = 0; i < namedCount; ++i)
        if (which[i].ulKind == PRSPEC_PROPID) ids[n] = which[i].propid, changed[n++] = TRUE;
    for (ULONG i = 0; i < extraCount; ++i) ids[n] = extra[i], changed[n++] = FALSE;
    context->cProps = n;
    context->pProps = ids;
    context->pChanged = changed;
    return S_OK;
}

HRESULT WINAPI wiasFreePropContext(WIA_PROPERTY_CONTEXT* context) {
    if (!context) return E_INVALIDARG;
    CoTaskMemFree(context->pProps);
    CoTaskMemFree(context->pChanged);
    context->cProps = 0;
    context->pProps = nullptr;
    context->pChanged = nullptr;
    return S_OK;
}

HRESULT WINAPI wiasIsPropChanged(PROPID id, WIA_PROPERTY_CONTEXT* context, BOOL* changed) {
    if (!context || !changed) return E_INVALIDARG;
    const BOOL* slot = changedSlot(id, context);
    *changed = slot ? *slot : FALSE;
    return slot ? S_OK : E_INVALIDARG;
}

HRESULT WINAPI wiasSetPropChanged(PROPID id, WIA_PROPERTY_CONTEXT* context, BOOL changed) {
    BOOL* slot = changedSlot(id, context);
    if (!slot) return E_INVALIDARG;
    *slot = changed;
    return S_OK;
}

HRESULT WINAPI wiasGetChangedValueLong(BYTE* context, WIA_PROPERTY_CONTEXT* props, BOOL noValidation, PROPID id,
                                       WIAS_CHANGED_VALUE_INFO* info) {
    if (!context || !props || !info) return E_INVALIDARG;
    Property* p = itemOf(context)->property(id);
    if (!p) return E_INVALIDARG;
    const BOOL* slot = changedSlot(id, props);
    info->bChanged = slot ? *slot : FALSE;
    info->vt = VT_I4;
    info->Current.lVal = p->value.lVal;
    info->Old.lVal = p->old.vt == VT_EMPTY ? p->value.lVal : p->old.lVal;
    if (info->bChanged && !noValidation && !valid(*p, p->value)) return E_INVALIDARG;
    return S_OK;
}

HRESULT WINAPI wiasGetChangedValueGuid(BYTE* context, WIA_PROPERTY_CONTEXT* props, BOOL noValidation, PROPID id,
                                       WIAS_CHANGED_VALUE_INFO* info) {
    if (!context || !props || !info) return E_INVALIDARG;
    Property* p = itemOf(context)->property(id);
    if (!p || p->value.vt != VT_CLSID || !p->value.puuid) return E_INVALIDARG;
    const BOOL* slot = changedSlot(id, props);
    info->bChanged = slot ? *slot : FALSE;
    info->vt = VT_CLSID;
    info->Current.guidVal = *p->value.puuid;
    info->Old.guidVal = p->old.vt == VT_CLSID && p->old.puuid ? *p->old.puuid : *p->value.puuid;
    if (info->bChanged && !noValidation && !valid(*p, p->value)) return E_INVALIDARG;
    return S_OK;
}

HRESULT WINAPI wiasValidateItemProperties(BYTE* context, ULONG count, const PROPSPEC* which) {
    if (!context || (count && !which)) return E_INVALIDARG;
    Item* item = itemOf(context);
    for (ULONG i = 0; i < count; ++i) {
        Property* p = item->property(which[i]);
        if (!p || !valid(*p, p->value)) return E_INVALIDARG;
    }
    return S_OK;
}

HRESULT WINAPI wiasUpdateScanRect(BYTE* context, WIA_PROPERTY_CONTEXT*, LONG width, LONG height) {
    if (!context || width <= 0 || height <= 0) return E_INVALIDARG;
    const struct {
        PROPID res, pos, extent;
        LONG bed;
    } axes[] = {{WIA_IPS_XRES, WIA_IPS_XPOS, WIA_IPS_XEXTENT, width},
                {WIA_IPS_YRES, WIA_IPS_YPOS, WIA_IPS_YEXTENT, height}};
    for (const auto& a : axes) {
        LONG res = 0, pos = 0;
        HRESULT hr = wiasReadPropLong(context, a.res, &res, nullptr, TRUE);
        if (SUCCEEDED(hr)) hr = wiasReadPropLong(context, a.pos, &pos, nullptr, TRUE);
        if (FAILED(hr)) return hr;
        const LONG dots = std::max<LONG>(1, LONG((LONGLONG(res) * a.bed + 500) / 1000));
        // The values stay as the application wrote them: the validation that follows refuses
        // one outside its range.
        const LONG from = std::clamp<LONG>(pos, 0, dots - 1);
        if (FAILED(hr = wiasSetValidRangeLong(context, a.pos, 0, 0, dots - 1, 1)) ||
            FAILED(hr = wiasSetValidRangeLong(context, a.extent, 1, dots - from, dots - from, 1)))
            return hr;
    }
    return S_OK;
}

HRESULT WINAPI wiasUpdateValidFormat(BYTE* context, WIA_PROPERTY_CONTEXT* changes, IWiaMiniDrv* driver) {
    if (!context || !driver) return E_INVALIDARG;
    LONG tymed = 0, count = 0, error = 0;
    WIA_FORMAT_INFO* info = nullptr;
    HRESULT hr = wiasReadPropLong(context, WIA_IPA_TYMED, &tymed, nullptr, TRUE);
    if (SUCCEEDED(hr)) hr = driver->drvGetWiaFormatInfo(context, 0, &count, &info, &error);
    if (FAILED(hr)) return hr;
    Property* p = itemOf(context)->property(WIA_IPA_FORMAT);
    if (!p || p->value.vt != VT_CLSID || !p->value.puuid) return E_INVALIDARG;
    std::vector<GUID> formats;
    for (LONG i = 0; i < count; ++i)
        if (info[i].lTymed == tymed) formats.push_back(info[i].guidFormatID);
    if (formats.empty()) return E_INVALIDARG;
    p->access = (p->access & WIA_PROP_RW) | WIA_PROP_LIST;
    p->guids = formats;
    // A format the application chose stays, for the validation to refuse; one left from another
    // media type moves to the first the driver offers for this one.
    const BOOL* chosen = changedSlot(WIA_IPA_FORMAT, changes);
    if (!(chosen && *chosen) && std::find(formats.begin(), formats.end(), *p->value.puuid) == formats.end())
        return wiasWritePropGuid(context, WIA_IPA_FORMAT, formats.front());
    return S_OK;
}

HRESULT WINAPI wiasGetImageInformation(BYTE* context, LONG flags, PMINIDRV_TRANSFER_CONTEXT t) {
    if (!context || !t) return E_INVALIDARG;
    HRESULT hr = S_OK;
    if (flags & WIAS_INIT_CONTEXT) {
        LONG tymed = 0;
        if (FAILED(hr = wiasReadPropLong(context, WIA_IPA_PIXELS_PER_LINE, &t->lWidthInPixels, nullptr, TRUE)) ||
            FAILED(hr = wiasReadPropLong(context, WIA_IPA_NUMBER_OF_LINES, &t->lLines, nullptr, TRUE)) ||
            FAILED(hr = wiasReadPropLong(context, WIA_IPA_DEPTH, &t->lDepth, nullptr, TRUE)) ||
            FAILED(hr = wiasReadPropLong(context, WIA_IPS_XRES, &t->lXRes, nullptr, TRUE)) ||
            FAILED(hr = wiasReadPropLong(context, WIA_IPS_YRES, &t->lYRes, nullptr, TRUE)) ||
            FAILED(hr = wiasReadPropGuid(context, WIA_IPA_FORMAT, &t->guidFormatID, nullptr, TRUE)) ||
            FAILED(hr = wiasReadPropLong(context, WIA_IPA_TYMED, &tymed, nullptr, TRUE)))
            return hr;
        t->tymed = tymed;
        t->lCompression = 0;
    }
    const bool file = t->guidFormatID == WiaImgFmt_BMP;
    if (!file && t->guidFormatID != WiaImgFmt_MEMORYBMP) return E_INVALIDARG;
    const LONG depth = t->lDepth, width = t->lWidthInPixels, lines = t->lLines;
    if ((depth != 1 && depth != 8 && depth != 24) || width <= 0 || lines <= 0) return E_INVALIDARG;
    const LONGLONG stride = (LONGLONG(width) * depth + 31) / 32 * 4;
    const LONG colours = depth == 1 ? 2 : depth == 8 ? 256 : 0;
    const LONGLONG header = (file ? LONGLONG(sizeof(BITMAPFILEHEADER)) : 0) + LONGLONG(sizeof(BITMAPINFOHEADER)) +
                            LONGLONG(colours) * LONGLONG(sizeof(RGBQUAD));
    const LONGLONG image = stride * lines;
    if (header + image > 0x7FFFFFFF) return E_INVALIDARG;
    t->cbWidthInBytes = LONG(stride);
    t->lImageSize = LONG(image);
    t->lHeaderSize = LONG(header);
    t->lItemSize = LONG(header + image);
    if (!t->pTransferBuffer || t->lBufferSize < t->lHeaderSize) return S_OK;
    BYTE* at = t->pTransferBuffer;
    if (file) {
        BITMAPFILEHEADER f{};
        f.bfType = 0x4D42;
        f.bfSize = DWORD(t->lItemSize);
        f.bfOffBits = DWORD(header);
        std::memcpy(at, &f, sizeof f);
        at += sizeof f;
    }
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = lines;
    h.biPlanes = 1;
    h.biBitCount = WORD(depth);
    h.biCompression = BI_RGB;
    h.biSizeImage = DWORD(image);
    // The resolution in pixels per metre, as 1 inch is 0.0254 m.
    h.biXPelsPerMeter = LONG(LONGLONG(t->lXRes) * 10000 / 254);
    h.biYPelsPerMeter = LONG(LONGLONG(t->lYRes) * 10000 / 254);
    h.biClrUsed = DWORD(colours);
    std::memcpy(at, &h, sizeof h);
    at += sizeof h;
    for (LONG i = 0; i < colours; ++i) {
        const BYTE v = BYTE(colours == 2 ? i * 255 : i);
        const RGBQUAD q{v, v, v, 0};
        std::memcpy(at + i * sizeof q, &q, sizeof q);
    }
    return S_OK;
}

HRESULT WINAPI wiasWriteBufToFile(LONG, PMINIDRV_TRANSFER_CONTEXT t) {
    if (!t || !t->pTransferBuffer || t->lItemSize < 0 || t->lItemSize > t->lBufferSize) return E_INVALIDARG;
    DWORD written = 0;
    const HANDLE file = reinterpret_cast<HANDLE>(t->hFile);
    if (!WriteFile(file, t->pTransferBuffer, DWORD(t->lItemSize), &written, nullptr))
        return HRESULT_FROM_WIN32(GetLastError());
    return written == DWORD(t->lItemSize) ? S_OK : E_FAIL;
}

HRESULT WINAPI wiasSendEndOfPage(BYTE* context, LONG page, PMINIDRV_TRANSFER_CONTEXT t) {
    if (!context || !t || !t->pIWiaMiniDrvCallBack) return E_INVALIDARG;
    return t->pIWiaMiniDrvCallBack->MiniDrvCallback(IT_MSG_NEW_PAGE, IT_STATUS_TRANSFER_TO_CLIENT, 0, 0, 0, t, page);
}

}  // extern "C"

namespace plat::wia {

BYTE* contextOf(IWiaDrvItem* item) { return reinterpret_cast<BYTE*>(static_cast<Item*>(item)); }

std::vector<PropertyView> properties(BYTE* context) {
    std::vector<PropertyView> out;
    if (!context) return out;
    for (const Property& p : itemOf(context)->properties())
        out.push_back({p.id, p.name, &p.value, p.access, p.min, p.nominal, p.max, p.step, p.list, p.guids});
    return out;
}

HRESULT writeLongs(BYTE* context, IWiaMiniDrv* driver, std::initializer_list<std::pair<PROPID, LONG>> values) {
    std::vector<PROPSPEC> which;
    std::vector<PROPVARIANT> v;
    for (const auto& [id, value] : values) {
        PROPSPEC s{};
        s.ulKind = PRSPEC_PROPID;
        s.propid = id;
        which.push_back(s);
        v.push_back(longValue(value));
    }
    return writeProperties(context, driver, ULONG(which.size()), which.data(), v.data());
}

HRESULT writeFormat(BYTE* context, IWiaMiniDrv* driver, const GUID& format, LONG tymed) {
    PROPSPEC which[2] = {};
    which[0].ulKind = which[1].ulKind = PRSPEC_PROPID;
    which[0].propid = WIA_IPA_TYMED;
    which[1].propid = WIA_IPA_FORMAT;
    GUID g = format;
    PROPVARIANT v[2] = {longValue(tymed), {}};
    v[1].vt = VT_CLSID;
    v[1].puuid = &g;
    return writeProperties(context, driver, 2, which, v);
}

HRESULT buildTree(IWiaMiniDrv* driver, IUnknown* stiDevice, const WCHAR* rootName, IWiaDrvItem** root,
                  IWiaDrvItem** first) {
    if (!driver || !rootName || !root || !first) return E_INVALIDARG;
    *root = *first = nullptr;
    BYTE service[8] = {};
    IUnknown* inner = nullptr;
    LONG error = 0;
    BSTR name = SysAllocString(rootName);
    HRESULT hr = name ? driver->drvInitializeWia(service, 0, name, name, stiDevice, nullptr, root, &inner, &error)
                      : E_OUTOFMEMORY;
    SysFreeString(name);
    if (SUCCEEDED(hr) && !*root) hr = E_FAIL;
    if (SUCCEEDED(hr)) hr = driver->drvInitItemProperties(contextOf(*root), 0, &error);
    if (SUCCEEDED(hr) && (*root)->GetFirstChildItem(first) != S_OK) hr = E_FAIL;
    if (SUCCEEDED(hr)) hr = driver->drvInitItemProperties(contextOf(*first), 0, &error);
    return FAILED(hr) ? hr : S_OK;
}

namespace {

// The service's callback object of one transfer.
class Callback final : public IWiaMiniDrvCallBack {
public:
    explicit Callback(TransferClient& c) : client(c) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = riid == IID_IUnknown || riid == IID_IWiaMiniDrvCallBack ? static_cast<IWiaMiniDrvCallBack*>(this) : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    // Lives on the service's stack for the call.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP MiniDrvCallback(LONG reason, LONG, LONG percent, LONG offset, LONG length,
                                 PMINIDRV_TRANSFER_CONTEXT t, LONG reserved) override {
        switch (reason) {
        case IT_MSG_DATA:
            if (!t || !t->pTransferBuffer || offset < 0 || length < 0 || length > t->lBufferSize) return E_INVALIDARG;
            return client.data(offset, t->pTransferBuffer, length, percent);
        case IT_MSG_STATUS: return client.status(percent);
        case IT_MSG_NEW_PAGE: return client.newPage(reserved);
        default: return S_OK;
        }
    }
    TransferClient& client;
};

}  // namespace

HRESULT acquire(BYTE* context, IWiaMiniDrv* driver, HANDLE file, TransferClient& client, LONG* deviceError) {
    if (!context || !driver || !deviceError) return E_INVALIDARG;
    MINIDRV_TRANSFER_CONTEXT t{};
    t.lSize = sizeof t;
    LONG tymed = 0, bufferSize = 0;
    HRESULT hr = wiasReadPropLong(context, WIA_IPA_TYMED, &tymed, nullptr, TRUE);
    if (SUCCEEDED(hr)) hr = wiasReadPropGuid(context, WIA_IPA_FORMAT, &t.guidFormatID, nullptr, TRUE);
    if (SUCCEEDED(hr)) hr = wiasReadPropLong(context, WIA_IPA_MIN_BUFFER_SIZE, &bufferSize, nullptr, TRUE);
    if (FAILED(hr)) return hr;
    const bool callback = tymed == TYMED_CALLBACK || tymed == TYMED_MULTIPAGE_CALLBACK;
    if (bufferSize <= 0 || (!callback && (!file || file == INVALID_HANDLE_VALUE))) return E_INVALIDARG;
    std::vector<BYTE> buffer;
    try {
        buffer.resize(size_t(bufferSize));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    Callback sink(client);
    t.tymed = tymed;
    t.hFile = callback ? 0 : reinterpret_cast<LONG_PTR>(file);
    t.lBufferSize = bufferSize;
    t.lNumBuffers = 1;
    t.pBaseBuffer = t.pTransferBuffer = buffer.data();
    t.bTransferDataCB = callback;
    t.bClassDrvAllocBuf = TRUE;
    t.pIWiaMiniDrvCallBack = &sink;
    return driver->drvAcquireItemData(context, 0, &t, deviceError);
}

HRESULT writeProperties(BYTE* context, IWiaMiniDrv* driver, ULONG count, const PROPSPEC* which,
                        const PROPVARIANT* values) {
    if (!context || !driver || !count || !which || !values) return E_INVALIDARG;
    Item* item = itemOf(context);
    for (ULONG i = 0; i < count; ++i) {
        Property* p = item->property(which[i]);
        if (!p) return E_INVALIDARG;
        if (!(p->access & WIA_PROP_WRITE)) return E_ACCESSDENIED;
        const bool number = (values[i].vt == VT_I4 || values[i].vt == VT_UI4) &&
                            (p->value.vt == VT_I4 || p->value.vt == VT_UI4);
        if (values[i].vt != p->value.vt && !number) return E_INVALIDARG;
        if (values[i].vt == VT_CLSID && !values[i].puuid) return E_INVALIDARG;
    }
    // The values before the write, kept for the driver's comparison and for a refusal.
    std::vector<PROPID> ids;
    for (Property& p : item->properties()) {
        PropVariantClear(&p.old);
        const HRESULT hr = PropVariantCopy(&p.old, &p.value);
        if (FAILED(hr)) return hr;
    }
    HRESULT hr = S_OK;
    for (ULONG i = 0; i < count && SUCCEEDED(hr); ++i) {
        Property* p = item->property(which[i]);
        ids.push_back(p->id);
        hr = write(item, p->id, values[i]);
    }
    std::vector<PROPSPEC> byId(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) byId[i].ulKind = PRSPEC_PROPID, byId[i].propid = ids[i];
    LONG error = 0;
    if (SUCCEEDED(hr)) hr = driver->drvValidateItemProperties(context, 0, ULONG(byId.size()), byId.data(), &error);
    for (Property& p : item->properties()) {
        if (FAILED(hr)) {
            PropVariantClear(&p.value);
            p.value = p.old;
        } else {
            PropVariantClear(&p.old);
        }
        PropVariantInit(&p.old);
    }
    return hr;
}

}  // namespace plat::wia
