// COM on a thread, class creation, automation strings and values, and global-memory streams.
#include <gtest/gtest.h>

#include <objbase.h>
#include <ole2.h>
#include <winreg.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "win/plat.h"

namespace {

TEST(ComApartments, InitialisationCountsAndModels) {
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    std::thread([] {
        // Another thread starts without COM.
        void* object = nullptr;
        EXPECT_EQ(CoCreateInstance(GUID_NULL, nullptr, CLSCTX_ALL, IID_IUnknown, &object), CO_E_NOTINITIALIZED);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        CoUninitialize();
    }).join();
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);  // all undone: a new model is fine
    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance(GUID_NULL, nullptr, CLSCTX_ALL, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
    CoUninitialize();
}

TEST(ComApartments, OleEntersTheSingleThreadedApartmentAndEachEntryIsUndoneOnce) {
    std::thread([] {
        EXPECT_EQ(OleInitialize(reinterpret_cast<LPVOID>(1)), E_INVALIDARG);
        EXPECT_EQ(OleInitialize(nullptr), S_OK);
        EXPECT_EQ(OleInitialize(nullptr), S_FALSE) << "the second entry of the thread";
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
        OleUninitialize();
        void* object = nullptr;
        EXPECT_EQ(CoCreateInstance(GUID_NULL, nullptr, CLSCTX_ALL, IID_IUnknown, &object), REGDB_E_CLASSNOTREG)
            << "one entry still holds the apartment";
        OleUninitialize();
        EXPECT_EQ(CoCreateInstance(GUID_NULL, nullptr, CLSCTX_ALL, IID_IUnknown, &object), CO_E_NOTINITIALIZED);
        OleUninitialize();  // one too many: nothing of COM's is undone by it
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        EXPECT_EQ(OleInitialize(nullptr), RPC_E_CHANGED_MODE) << "OLE needs a single-threaded apartment";
        OleUninitialize();
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE) << "the failed entry undid nothing";
        CoUninitialize();
        CoUninitialize();
    }).join();
}

// A class registered under HKEY_CLASSES_ROOT is made from the module its registration names,
// which goes once the apartment ends and it has no objects left.
TEST(ComRegisteredServer, MadeByItsRegistrationAndFreedWhenUnused) {
    const CLSID clsid = {0x5D3C1A20, 0x4B7E, 0x4F11, {0x9A, 0x35, 0x6E, 0x21, 0x0C, 0x8B, 0x7D, 0x42}};
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\{5D3C1A20-4B7E-4F11-9A35-6E210C8B7D42}\\InprocServer32", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const char16_t server[] = u"com_test_server.dll";
    ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(server), sizeof server),
              ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    IUnknown* object = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
              S_OK);
    ASSERT_NE(object, nullptr);
    HMODULE module = GetModuleHandleW(u"com_test_server.dll");
    ASSERT_NE(module, nullptr);
    using AskedFn = long (*)();
    auto asked = reinterpret_cast<AskedFn>(reinterpret_cast<void*>(GetProcAddress(module, "ComTestServer_UnloadAsked")));
    ASSERT_NE(asked, nullptr);
    // Only for the server processes: no local server is made.
    IUnknown* other = nullptr;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, reinterpret_cast<void**>(&other)),
              REGDB_E_CLASSNOTREG);
    // An inner apartment's end asks nothing; the last one asks, and keeps a server in use.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
    CoUninitialize();
    EXPECT_EQ(asked(), 0);
    CoUninitialize();
    EXPECT_EQ(asked(), 1);
    EXPECT_NE(GetModuleHandleW(u"com_test_server.dll"), nullptr);
    object->Release();
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    CoUninitialize();
    EXPECT_EQ(GetModuleHandleW(u"com_test_server.dll"), nullptr);
    // An outer object reaches the class's factory, whose refusal comes back; nothing is made.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    struct Outer : IUnknown {
        STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
        STDMETHODIMP_(ULONG) AddRef() override { return 1; }
        STDMETHODIMP_(ULONG) Release() override { return 1; }
    } outer;
    IUnknown* inner = reinterpret_cast<IUnknown*>(&outer);
    EXPECT_EQ(CoCreateInstance(clsid, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&inner)),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(inner, nullptr);
    CoUninitialize();
    ASSERT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, u"CLSID\\{5D3C1A20-4B7E-4F11-9A35-6E210C8B7D42}"), ERROR_SUCCESS);
}

// A program id names its class by HKEY_CLASSES_ROOT; the running objects of the process are
// found by class while registered, a strong registration holding its object.
TEST(ComRunningObjects, ProgramIdsAndTheRunningTable) {
    auto registerId = [](const char16_t* key, const std::u16string& value) {
        HKEY h = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 DWORD((value.size() + 1) * sizeof(char16_t))),
                  ERROR_SUCCESS);
        RegCloseKey(h);
    };
    registerId(u"Halcrest.Test\\CLSID", u"{5D3C1A20-4B7E-4F11-9A35-6E210C8B7D43}");
    registerId(u"Halcrest.Broken\\CLSID", u"not a class");
    const CLSID clsid = {0x5D3C1A20, 0x4B7E, 0x4F11, {0x9A, 0x35, 0x6E, 0x21, 0x0C, 0x8B, 0x7D, 0x43}};
    CLSID found{};
    EXPECT_EQ(CLSIDFromProgID(u"halcrest.test", &found), S_OK);  // names are matched without case
    EXPECT_TRUE(found == clsid);
    EXPECT_EQ(CLSIDFromProgID(u"Halcrest.Broken", &found), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromProgID(u"Halcrest.Missing", &found), CO_E_CLASSSTRING);
    EXPECT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, u"Halcrest.Test"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, u"Halcrest.Broken"), ERROR_SUCCESS);

    struct Counted : IUnknown {
        ULONG refs = 1;
        STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
        STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
        STDMETHODIMP_(ULONG) Release() override { return --refs; }
    } first, second;
    IUnknown* got = reinterpret_cast<IUnknown*>(&first);
    EXPECT_EQ(GetActiveObject(clsid, nullptr, &got), MK_E_UNAVAILABLE);
    EXPECT_EQ(got, nullptr);
    DWORD strong = 0, weak = 0;
    ASSERT_EQ(RegisterActiveObject(&first, clsid, ACTIVEOBJECT_STRONG, &strong), S_OK);
    EXPECT_EQ(first.refs, 2u);
    ASSERT_EQ(RegisterActiveObject(&second, clsid, ACTIVEOBJECT_WEAK, &weak), S_OK);
    EXPECT_EQ(second.refs, 1u);
    EXPECT_NE(strong, weak);
    ASSERT_EQ(GetActiveObject(clsid, nullptr, &got), S_OK);
    EXPECT_EQ(got, &first);
    EXPECT_EQ(first.refs, 3u);
    got->Release();
    EXPECT_EQ(RevokeActiveObject(strong, nullptr), S_OK);
    EXPECT_EQ(first.refs, 1u);
    EXPECT_EQ(RevokeActiveObject(strong, nullptr), E_INVALIDARG);
    ASSERT_EQ(GetActiveObject(clsid, nullptr, &got), S_OK);
    EXPECT_EQ(got, &second);
    got->Release();
    EXPECT_EQ(RevokeActiveObject(weak, nullptr), S_OK);
    EXPECT_EQ(second.refs, 1u);
    EXPECT_EQ(GetActiveObject(clsid, nullptr, &got), MK_E_UNAVAILABLE);
    EXPECT_EQ(RegisterActiveObject(nullptr, clsid, ACTIVEOBJECT_STRONG, &strong), E_INVALIDARG);
}

// Every kind a property store holds is copied deep and cleared to VT_EMPTY (the sanitizer build
// sees a leak or a double free); an unknown kind is refused and left as it was.
TEST(ComPropVariant, CopiesDeepAndClearsEveryKind) {
    LONG longs[] = {1, -2, 3};
    CLSID ids[] = {IID_IUnknown, IID_IStream};
    std::vector<PROPVARIANT> values;
    auto add = [&](VARTYPE vt, auto set) {
        PROPVARIANT v;
        PropVariantInit(&v);
        v.vt = vt;
        set(v);
        values.push_back(v);
    };
    add(VT_I4, [](PROPVARIANT& v) { v.lVal = -7; });
    add(VT_UI4, [](PROPVARIANT& v) { v.ulVal = 7; });
    add(VT_BSTR, [](PROPVARIANT& v) { v.bstrVal = SysAllocString(u"BMP"); });
    add(VT_CLSID, [](PROPVARIANT& v) {
        v.puuid = static_cast<CLSID*>(CoTaskMemAlloc(sizeof(CLSID)));
        *v.puuid = IID_IStream;
    });
    add(VT_VECTOR | VT_I4, [&](PROPVARIANT& v) {
        v.cal.cElems = 3;
        v.cal.pElems = static_cast<LONG*>(CoTaskMemAlloc(sizeof longs));
        std::memcpy(v.cal.pElems, longs, sizeof longs);
    });
    add(VT_VECTOR | VT_CLSID, [&](PROPVARIANT& v) {
        v.cauuid.cElems = 2;
        v.cauuid.pElems = static_cast<CLSID*>(CoTaskMemAlloc(sizeof ids));
        std::memcpy(v.cauuid.pElems, ids, sizeof ids);
    });
    add(VT_VECTOR | VT_BSTR, [](PROPVARIANT& v) {
        v.cabstr.cElems = 2;
        v.cabstr.pElems = static_cast<BSTR*>(CoTaskMemAlloc(2 * sizeof(BSTR)));
        v.cabstr.pElems[0] = SysAllocString(u"a");
        v.cabstr.pElems[1] = nullptr;
    });
    for (PROPVARIANT& v : values) {
        PROPVARIANT copy;
        PropVariantInit(&copy);
        ASSERT_EQ(PropVariantCopy(&copy, &v), S_OK) << v.vt;
        EXPECT_EQ(copy.vt, v.vt);
        EXPECT_EQ(PropVariantClear(&v), S_OK) << v.vt;
        EXPECT_EQ(v.vt, VT_EMPTY);
        switch (copy.vt) {
        case VT_I4: EXPECT_EQ(copy.lVal, -7); break;
        case VT_BSTR: EXPECT_EQ(std::u16string(copy.bstrVal), u"BMP"); break;
        case VT_CLSID: EXPECT_EQ(*copy.puuid, IID_IStream); break;
        case VT_VECTOR | VT_I4: EXPECT_EQ(copy.cal.pElems[1], -2); break;
        case VT_VECTOR | VT_CLSID: EXPECT_EQ(copy.cauuid.pElems[1], IID_IStream); break;
        case VT_VECTOR | VT_BSTR: EXPECT_EQ(std::u16string(copy.cabstr.pElems[0]), u"a"); break;
        default: break;
        }
        EXPECT_EQ(PropVariantClear(&copy), S_OK);
    }
    PROPVARIANT odd;
    PropVariantInit(&odd);
    odd.vt = VT_DISPATCH;
    EXPECT_EQ(PropVariantClear(&odd), DISP_E_BADVARTYPE);
    EXPECT_EQ(odd.vt, VT_DISPATCH);
}

TEST(ComAutomation, StringsAndValues) {
    BSTR b = SysAllocString(u"text");
    EXPECT_EQ(SysStringLen(b), 4u);
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(b)[-1], 8u);
    BSTR withZero = SysAllocStringLen(u"a\0b", 3);
    EXPECT_EQ(SysStringLen(withZero), 3u);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(withZero);

    struct Case {
        VARIANT from;
        const char16_t* text;
    };
    VARIANT i4, boolean, str;
    VariantInit(&i4);
    i4.vt = VT_I4;
    i4.lVal = -42;
    VariantInit(&boolean);
    boolean.vt = VT_BOOL;
    boolean.boolVal = VARIANT_TRUE;
    VariantInit(&str);
    str.vt = VT_BSTR;
    str.bstrVal = b;
    const Case cases[] = {{i4, u"-42"}, {boolean, u"True"}, {str, u"text"}};
    for (const Case& c : cases) {
        VARIANT out;
        VariantInit(&out);
        ASSERT_EQ(VariantChangeType(&out, &c.from, 0, VT_BSTR), S_OK);
        EXPECT_EQ(std::u16string(out.bstrVal, SysStringLen(out.bstrVal)), c.text);
        EXPECT_EQ(VariantClear(&out), S_OK);
        EXPECT_EQ(out.vt, VT_EMPTY);
    }
    VARIANT unknown;
    VariantInit(&unknown);
    unknown.vt = VT_UNKNOWN;
    VARIANT out;
    VariantInit(&out);
    EXPECT_EQ(VariantChangeType(&out, &unknown, 0, VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VariantClear(&str), S_OK);  // frees b
    // Texts and numbers to numbers: a whole decimal text converts, a number too big is refused.
    struct Numeric {
        const char16_t* text;
        VARTYPE to;
        HRESULT expected;
        long long value;
    };
    const Numeric numbers[] = {
        {u" 42 ", VT_I4, S_OK, 42},         {u"-7", VT_I2, S_OK, -7},
        {u"40000", VT_I2, DISP_E_OVERFLOW, 0}, {u"4294967296", VT_I4, DISP_E_OVERFLOW, 0},
        {u"two", VT_I4, DISP_E_TYPEMISMATCH, 0}, {u"", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {u"12x", VT_I4, DISP_E_TYPEMISMATCH, 0}, {u"256", VT_UI1, DISP_E_OVERFLOW, 0},
        {u"3", VT_R8, S_OK, 3},
    };
    for (const Numeric& c : numbers) {
        VARIANT from, to;
        VariantInit(&from);
        VariantInit(&to);
        from.vt = VT_BSTR;
        from.bstrVal = SysAllocString(c.text);
        EXPECT_EQ(VariantChangeType(&to, &from, 0, c.to), c.expected) << plat::toUtf8(c.text);
        if (c.expected == S_OK) {
            EXPECT_EQ(to.vt, c.to);
            const long long got = c.to == VT_I4 ? to.lVal : c.to == VT_I2 ? to.iVal : (long long)to.dblVal;
            EXPECT_EQ(got, c.value) << plat::toUtf8(c.text);
        }
        VariantClear(&from);
        VariantClear(&to);
    }
}

TEST(ComStreams, GlobalMemoryStreamsGrowAndHandTheirBlockOver) {
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, FALSE, &stream), S_OK);
    ULONG written = 0;
    ASSERT_EQ(stream->Write("hello, stream", 13, &written), S_OK);
    EXPECT_EQ(written, 13u);
    HGLOBAL block = nullptr;
    ASSERT_EQ(GetHGlobalFromStream(stream, &block), S_OK);
    EXPECT_EQ(GlobalSize(block), 13u);
    LARGE_INTEGER start;
    start.QuadPart = 7;
    ASSERT_EQ(stream->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
    char back[16] = {0};
    ULONG read = 0;
    ASSERT_EQ(stream->Read(back, sizeof back, &read), S_OK);
    EXPECT_EQ(std::string(back, read), "stream");
    stream->Release();
    // Not deleted with the stream: the block is the caller's.
    EXPECT_EQ(std::memcmp(GlobalLock(block), "hello", 5), 0);
    (void)GlobalUnlock(block);
    EXPECT_EQ(GlobalFree(block), nullptr);

    HGLOBAL given = GlobalAlloc(GMEM_FIXED, 3);
    std::memcpy(given, "abc", 3);
    ASSERT_EQ(CreateStreamOnHGlobal(given, TRUE, &stream), S_OK);
    ASSERT_EQ(stream->Read(back, sizeof back, &read), S_OK);
    EXPECT_EQ(std::string(back, read), "abc");
    stream->Release();  // frees given
}

}  // namespace

namespace {

// A class object of the test's own, counting its references and the objects it made.
struct CountingFactory : IClassFactory {
    ULONG refs = 1;
    int made = 0;
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        *ppv = riid == IID_IUnknown || riid == IID_IClassFactory ? this : nullptr;
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    STDMETHODIMP CreateInstance(IUnknown*, REFIID riid, void** ppv) override {
        ++made;
        return QueryInterface(riid, ppv);  // the factory stands in for its object
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

TEST(ComClassObjects, RegisteredClassObjectsServeUntilRevoked) {
    const CLSID clsid = {0x3C0D2E51, 0x7A1B, 0x4C6D, {0x8E, 0x9F, 0x10, 0x21, 0x32, 0x43, 0x54, 0x65}};
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    CountingFactory multi, single;
    DWORD cookie = 0, singleCookie = 0;
    EXPECT_EQ(CoRegisterClassObject(clsid, nullptr, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie), E_INVALIDARG);
    EXPECT_EQ(CoRegisterClassObject(clsid, &multi, CLSCTX_LOCAL_SERVER, 0x80, &cookie), E_INVALIDARG);
    // Suspended: not served until resumed.
    ASSERT_EQ(CoRegisterClassObject(clsid, &multi, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE | REGCLS_SUSPENDED, &cookie),
              S_OK);
    EXPECT_EQ(multi.refs, 2u);
    IUnknown* object = nullptr;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG);
    ASSERT_EQ(CoResumeClassObjects(), S_OK);
    // A multiple-use local server's class: local and in-process callers of the process alike.
    for (DWORD context : {DWORD(CLSCTX_LOCAL_SERVER), DWORD(CLSCTX_INPROC_SERVER), DWORD(CLSCTX_ALL)}) {
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, context, IID_IUnknown, reinterpret_cast<void**>(&object)), S_OK);
        object->Release();
    }
    EXPECT_EQ(multi.made, 3);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(CoGetClassObject(clsid, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
              S_OK);
    EXPECT_EQ(factory, static_cast<IClassFactory*>(&multi));
    factory->Release();
    ASSERT_EQ(CoRevokeClassObject(cookie), S_OK);
    EXPECT_EQ(multi.refs, 1u);
    EXPECT_EQ(CoRevokeClassObject(cookie), CO_E_OBJNOTREG);
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG);
    // A single-use one is handed out once, and only for the context it names.
    ASSERT_EQ(CoRegisterClassObject(clsid, &single, CLSCTX_LOCAL_SERVER, REGCLS_SINGLEUSE, &singleCookie), S_OK);
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG);
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
              S_OK);
    object->Release();
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoRevokeClassObject(singleCookie), S_OK);
    EXPECT_EQ(single.refs, 1u);
    CoUninitialize();
}

}  // namespace
