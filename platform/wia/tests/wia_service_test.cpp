// The service's item tree and property store against a driver whose validation refuses one
// value and rewrites another: the tree's links, reads of missing and mistyped properties, and
// an application's change kept whole or put back whole.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "plat_wia.h"
#include "wtext.h"

namespace {

constexpr PROPID kRefused = 5000, kFollower = 5001, kReadOnly = 5002, kText = 5003;

// Refuses kRefused = 13; otherwise writes kFollower as twice kRefused.
struct Driver : IWiaMiniDrv {
    STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP drvInitializeWia(BYTE*, LONG, BSTR, BSTR, IUnknown*, IUnknown*, IWiaDrvItem**, IUnknown**,
                                  LONG*) override {
        return E_NOTIMPL;
    }
    STDMETHODIMP drvAcquireItemData(BYTE*, LONG, PMINIDRV_TRANSFER_CONTEXT, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP drvInitItemProperties(BYTE*, LONG, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP drvValidateItemProperties(BYTE* context, LONG, ULONG count, const PROPSPEC* which,
                                           LONG*) override {
        ++validations;
        LONG v = 0;
        HRESULT hr = wiasReadPropLong(context, kRefused, &v, nullptr, TRUE);
        if (SUCCEEDED(hr)) hr = wiasWritePropLong(context, kFollower, 2 * v);
        if (SUCCEEDED(hr) && v == 13) hr = E_INVALIDARG;
        return SUCCEEDED(hr) ? wiasValidateItemProperties(context, count, which) : hr;
    }
    STDMETHODIMP drvWriteItemProperties(BYTE*, LONG, PMINIDRV_TRANSFER_CONTEXT, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP drvReadItemProperties(BYTE*, LONG, ULONG, const PROPSPEC*, LONG*) override { return S_OK; }
    STDMETHODIMP drvLockWiaDevice(BYTE*, LONG, LONG*) override { return S_OK; }
    STDMETHODIMP drvUnLockWiaDevice(BYTE*, LONG, LONG*) override { return S_OK; }
    STDMETHODIMP drvAnalyzeItem(BYTE*, LONG, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP drvGetDeviceErrorStr(LONG, LONG, LPOLESTR*, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP drvDeviceCommand(BYTE*, LONG, const GUID*, IWiaDrvItem**, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP drvGetCapabilities(BYTE*, LONG, LONG*, WIA_DEV_CAP_DRV**, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP drvDeleteItem(BYTE*, LONG, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP drvFreeDrvItemContext(LONG, BYTE*, LONG*) override { return S_OK; }
    STDMETHODIMP drvGetWiaFormatInfo(BYTE*, LONG, LONG*, WIA_FORMAT_INFO**, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP drvNotifyPnpEvent(const GUID*, BSTR, ULONG) override { return S_OK; }
    STDMETHODIMP drvUnInitializeWia(BYTE*) override { return S_OK; }
    int validations = 0;
};

class WiaStore : public ::testing::Test {
protected:
    void SetUp() override {
        BSTR name = SysAllocString(WTEXT("Root")), full = SysAllocString(WTEXT("0000\\Root"));
        BSTR childName = SysAllocString(WTEXT("Child")), childFull = SysAllocString(WTEXT("0000\\Root\\Child"));
        ASSERT_EQ(wiasCreateDrvItem(WiaItemTypeRoot | WiaItemTypeFolder, name, full, &driver, 32, nullptr, &root), S_OK);
        ASSERT_EQ(wiasCreateDrvItem(WiaItemTypeImage, childName, childFull, &driver, 0, nullptr, &child), S_OK);
        ASSERT_EQ(child->AddItemToFolder(root), S_OK);
        SysFreeString(name), SysFreeString(full), SysFreeString(childName), SysFreeString(childFull);
        context = plat::wia::contextOf(child);
        PROPID ids[] = {kRefused, kFollower, kReadOnly, kText};
        LPOLESTR names[] = {const_cast<LPOLESTR>(WTEXT("Refused")), const_cast<LPOLESTR>(WTEXT("Follower")),
                            const_cast<LPOLESTR>(WTEXT("Read only")), const_cast<LPOLESTR>(WTEXT("Text"))};
        ASSERT_EQ(wiasSetItemPropNames(context, 4, ids, names), S_OK);
        PROPSPEC which[4] = {};
        PROPVARIANT values[4] = {};
        WIA_PROPERTY_INFO info[4] = {};
        for (int i = 0; i < 4; ++i) {
            which[i].ulKind = PRSPEC_PROPID;
            which[i].propid = ids[i];
            values[i].vt = VT_I4;
            values[i].lVal = i + 1;
            info[i].lAccessFlags = WIA_PROP_RW | WIA_PROP_RANGE;
            info[i].vt = VT_I4;
            info[i].ValidVal.Range = {0, 1, 100, 1};
        }
        values[3].vt = VT_BSTR;
        values[3].bstrVal = SysAllocString(WTEXT("one"));
        info[2].lAccessFlags = WIA_PROP_READ | WIA_PROP_NONE;
        info[3].lAccessFlags = WIA_PROP_RW | WIA_PROP_NONE;
        ASSERT_EQ(wiasWriteMultiple(context, 4, which, values), S_OK);
        ASSERT_EQ(wiasSetItemPropAttribs(context, 4, which, info), S_OK);
        PropVariantClear(&values[3]);
    }
    void TearDown() override {
        if (child) child->Release();
        if (root) {
            root->UnlinkItemTree(0);
            root->Release();
        }
    }
    HRESULT set(PROPID id, LONG value) {
        PROPSPEC named{};
        named.ulKind = PRSPEC_PROPID;
        named.propid = id;
        PROPVARIANT v{};
        v.vt = VT_I4;
        v.lVal = value;
        return plat::wia::writeProperties(context, &driver, 1, &named, &v);
    }
    LONG get(PROPID id) {
        LONG v = -1;
        EXPECT_EQ(wiasReadPropLong(context, id, &v, nullptr, TRUE), S_OK);
        return v;
    }
    Driver driver;
    IWiaDrvItem* root = nullptr;
    IWiaDrvItem* child = nullptr;
    BYTE* context = nullptr;
};

TEST_F(WiaStore, TheTreeFindsItsItemsByName) {
    BYTE* found = nullptr;
    BSTR name = SysAllocString(WTEXT("0000\\Root\\Child"));
    EXPECT_EQ(wiasGetContextFromName(plat::wia::contextOf(root), 0, name, &found), S_OK);
    EXPECT_EQ(found, context);
    SysFreeString(name);
    name = SysAllocString(WTEXT("0000\\Root\\Other"));
    EXPECT_EQ(wiasGetContextFromName(context, 0, name, &found), E_INVALIDARG);
    SysFreeString(name);
    IWiaDrvItem* parent = nullptr;
    ASSERT_EQ(child->GetParentItem(&parent), S_OK);
    EXPECT_EQ(parent, root);
    parent->Release();
    EXPECT_EQ(root->AddItemToFolder(child), E_INVALIDARG) << "an image is no folder";
    BYTE* itemContext = nullptr;
    ASSERT_EQ(root->GetDeviceSpecContext(&itemContext), S_OK);
    EXPECT_NE(itemContext, nullptr);
}

TEST_F(WiaStore, ReadsTellMissingFromMistyped) {
    LONG v = 0;
    EXPECT_EQ(wiasReadPropLong(context, 4242, &v, nullptr, FALSE), S_FALSE);
    EXPECT_EQ(wiasReadPropLong(context, 4242, &v, nullptr, TRUE), E_INVALIDARG);
    EXPECT_EQ(wiasReadPropLong(context, kText, &v, nullptr, TRUE), DISP_E_TYPEMISMATCH);
    BSTR text = nullptr;
    ASSERT_EQ(wiasReadPropStr(context, kText, &text, nullptr, TRUE), S_OK);
    EXPECT_EQ(std::u16string(text), u"one");
    SysFreeString(text);
    EXPECT_EQ(wiasWritePropLong(context, 4242, 1), E_INVALIDARG);
    PROPSPEC byName{};
    byName.ulKind = PRSPEC_LPWSTR;
    byName.lpwstr = const_cast<LPOLESTR>(WTEXT("Follower"));
    PROPVARIANT value{};
    ASSERT_EQ(wiasReadMultiple(context, 1, &byName, &value, nullptr), S_OK);
    EXPECT_EQ(value.lVal, 2);
}

// What the driver writes in a refused validation goes back with the application's value.
TEST_F(WiaStore, AChangeIsKeptWholeOrPutBackWhole) {
    const struct {
        PROPID id;
        LONG value;
        HRESULT result;
        LONG refused, follower;
    } cases[] = {{kRefused, 20, S_OK, 20, 40},
                 {kRefused, 13, E_INVALIDARG, 20, 40},
                 {kRefused, 101, E_INVALIDARG, 20, 40},
                 {kReadOnly, 5, E_ACCESSDENIED, 20, 40},
                 {4242, 5, E_INVALIDARG, 20, 40},
                 {kRefused, 0, S_OK, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(set(c.id, c.value), c.result) << c.id << " " << c.value;
        EXPECT_EQ(get(kRefused), c.refused) << c.value;
        EXPECT_EQ(get(kFollower), c.follower) << c.value;
    }
    EXPECT_EQ(driver.validations, 4) << "refused before the driver: the read-only and the missing property";
    PROPSPEC named{};
    named.ulKind = PRSPEC_PROPID;
    named.propid = kRefused;
    PROPVARIANT text{};
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(WTEXT("20"));
    EXPECT_EQ(plat::wia::writeProperties(context, &driver, 1, &named, &text), E_INVALIDARG) << "a text for a number";
    PropVariantClear(&text);
    EXPECT_EQ(get(kRefused), 0);
    EXPECT_EQ(driver.validations, 4);
}

// The image's sizes and header from the transfer context's geometry: a BMP file's header before
// the bitmap's, gray and line-art palettes, lines of 4-byte multiples; the header only into a
// buffer that holds it.
TEST_F(WiaStore, ImageInformationGivesTheSizesAndTheHeader) {
    const struct {
        GUID format;
        LONG depth, width, lines;
        HRESULT result;
        LONG header, stride;
    } cases[] = {
        {WiaImgFmt_BMP, 24, 100, 10, S_OK, 54, 300},       {WiaImgFmt_MEMORYBMP, 24, 101, 3, S_OK, 40, 304},
        {WiaImgFmt_MEMORYBMP, 8, 101, 2, S_OK, 1064, 104}, {WiaImgFmt_BMP, 1, 33, 4, S_OK, 62, 8},
        {WiaImgFmt_MEMORYBMP, 16, 10, 1, E_INVALIDARG, 0, 0}, {WiaImgFmt_TIFF, 24, 10, 1, E_INVALIDARG, 0, 0},
        {WiaImgFmt_BMP, 24, 0, 1, E_INVALIDARG, 0, 0},
    };
    for (const auto& c : cases) {
        std::vector<BYTE> buffer(4096, 0xEE);
        MINIDRV_TRANSFER_CONTEXT t{};
        t.guidFormatID = c.format;
        t.lDepth = c.depth, t.lWidthInPixels = c.width, t.lLines = c.lines, t.lXRes = t.lYRes = 254;
        t.pTransferBuffer = buffer.data();
        t.lBufferSize = LONG(buffer.size());
        ASSERT_EQ(wiasGetImageInformation(context, 0, &t), c.result) << c.depth << " " << c.width;
        if (FAILED(c.result)) continue;
        EXPECT_EQ(t.lHeaderSize, c.header);
        EXPECT_EQ(t.cbWidthInBytes, c.stride);
        EXPECT_EQ(t.lImageSize, c.stride * c.lines);
        EXPECT_EQ(t.lItemSize, c.header + c.stride * c.lines);
        const bool file = c.format == WiaImgFmt_BMP;
        const BYTE* info = buffer.data() + (file ? 14 : 0);
        if (file) {
            EXPECT_EQ(buffer[0], 'B');
            EXPECT_EQ(buffer[1], 'M');
            EXPECT_EQ(buffer[2] | buffer[3] << 8, t.lItemSize);
            EXPECT_EQ(buffer[10] | buffer[11] << 8, c.header);
        }
        LONG width, height;
        std::memcpy(&width, info + 4, 4);
        std::memcpy(&height, info + 8, 4);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.lines) << "bottom-up as the service writes it";
        EXPECT_EQ(info[14], c.depth);
        EXPECT_EQ(info[24] | info[25] << 8, 10000) << "254 dpi in pixels per metre";
        const BYTE* palette = info + 40;
        const std::vector<BYTE> entries = c.depth == 1   ? std::vector<BYTE>(palette, palette + 8)
                                          : c.depth == 8 ? std::vector<BYTE>(palette + 4 * 200, palette + 4 * 201)
                                                         : std::vector<BYTE>();
        const std::vector<BYTE> expected = c.depth == 1   ? std::vector<BYTE>{0, 0, 0, 0, 255, 255, 255, 0}
                                           : c.depth == 8 ? std::vector<BYTE>{200, 200, 200, 0}
                                                          : std::vector<BYTE>();
        EXPECT_EQ(entries, expected) << "black and white, or gray 200 as entry 200";
        EXPECT_EQ(buffer[size_t(c.header)], 0xEE) << "nothing past the header";
        t.lBufferSize = c.header - 1;
        buffer.assign(buffer.size(), 0xEE);
        ASSERT_EQ(wiasGetImageInformation(context, 0, &t), S_OK);
        EXPECT_EQ(buffer[0], 0xEE) << "a buffer too small for the header keeps it out";
    }
}

}  // namespace
