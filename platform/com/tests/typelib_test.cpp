// Type libraries from a module's TYPELIB resource, late-bound calls through them, their
// registration, the interface-definition compiler's faults, and the registrar's scripts.
#include <gtest/gtest.h>

#include <oaidl.h>
#include <objbase.h>
#include <winreg.h>

#include <string>
#include <vector>

#include "com_test_calc.h"
#include "idl_parser.h"
#include "typelib_description.h"
#include "win/plat.h"
#include "win/plat_debug.h"

namespace {

const GUID kLibId = {0xBF6B509B, 0xA932, 0x492F, {0xA3, 0x72, 0x8A, 0xDA, 0xFE, 0x87, 0xB8, 0x73}};

std::u16string modulePath(HMODULE m) {
    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(m, path, MAX_PATH);
    return path;
}

// The calculator module, loaded for the case and freed after it.
class Calculator : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        module_ = LoadLibraryW(u"com_test_calc.dll");
        ASSERT_NE(module_, nullptr);
        auto create = reinterpret_cast<HRESULT (*)(ICalc**)>(
            reinterpret_cast<void*>(GetProcAddress(module_, "ComTestCalc_Create")));
        ASSERT_NE(create, nullptr);
        ASSERT_EQ(create(&calc_), S_OK);
    }
    void TearDown() override {
        if (calc_) calc_->Release();
        if (module_) FreeLibrary(module_);
        CoUninitialize();
    }
    DISPID idOf(const char16_t* name) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        DISPID id = DISPID_UNKNOWN;
        EXPECT_EQ(calc_->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK) << plat::toUtf8(name);
        return id;
    }
    // Invokes by name with the arguments in call order (reversed into the DISPPARAMS).
    HRESULT call(const char16_t* name, std::vector<VARIANT> args, VARIANT* result, WORD flags = DISPATCH_METHOD,
                 EXCEPINFO* info = nullptr) {
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPID put = DISPID_PROPERTYPUT;
        DISPPARAMS p{reversed.data(), flags & DISPATCH_PROPERTYPUT ? &put : nullptr, UINT(reversed.size()),
                     flags & DISPATCH_PROPERTYPUT ? 1u : 0u};
        UINT argErr = 0;
        const HRESULT hr = calc_->Invoke(idOf(name), IID_NULL, 0, flags, &p, result, info, &argErr);
        for (VARIANT& v : args)
            if (!(v.vt & VT_BYREF)) VariantClear(&v);
        return hr;
    }
    static VARIANT text(const char16_t* s) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(s);
        return v;
    }
    static VARIANT number(LONG n) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = n;
        return v;
    }

    HMODULE module_ = nullptr;
    ICalc* calc_ = nullptr;
};

TEST_F(Calculator, LibraryDescribesTheModulesInterfaces) {
    ITypeLib* lib = nullptr;
    ASSERT_EQ(LoadTypeLibEx(modulePath(module_).c_str(), REGKIND_NONE, &lib), S_OK);
    EXPECT_EQ(lib->GetTypeInfoCount(), 2u);
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(lib->GetLibAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, kLibId);
    EXPECT_EQ(attr->wMajorVerNum, 1);
    EXPECT_EQ(attr->wMinorVerNum, 2);
    lib->ReleaseTLibAttr(attr);
    ITypeInfo* info = nullptr;
    ASSERT_EQ(lib->GetTypeInfoOfGuid(IID_ICalc, &info), S_OK);
    TYPEATTR* type = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&type), S_OK);
    EXPECT_EQ(type->typekind, TKIND_INTERFACE);
    EXPECT_TRUE(type->wTypeFlags & TYPEFLAG_FDUAL);
    EXPECT_EQ(type->cFuncs, 12);
    info->ReleaseTypeAttr(type);
    // Join: slot 7 (after IDispatch's), two texts in, one out as the result.
    FUNCDESC* f = nullptr;
    ASSERT_EQ(info->GetFuncDesc(0, &f), S_OK);
    EXPECT_EQ(f->memid, 1);
    EXPECT_EQ(f->oVft, SHORT(7 * sizeof(void*)));
    ASSERT_EQ(f->cParams, 3);
    EXPECT_EQ(f->lprgelemdescParam[0].tdesc.vt, VT_BSTR);
    EXPECT_EQ(f->lprgelemdescParam[2].tdesc.vt, VT_PTR);
    EXPECT_EQ(f->lprgelemdescParam[2].tdesc.lptdesc->vt, VT_BSTR);
    EXPECT_EQ(f->lprgelemdescParam[2].paramdesc.wParamFlags, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL);
    info->ReleaseFuncDesc(f);
    BSTR name = nullptr, doc = nullptr;
    ASSERT_EQ(info->GetDocumentation(1, &name, &doc, nullptr, nullptr), S_OK);
    EXPECT_EQ(std::u16string(name), u"Join");
    EXPECT_EQ(std::u16string(doc), u"Both texts, one after the other");
    SysFreeString(name);
    SysFreeString(doc);
    // The coclass names its default interface.
    ITypeInfo* coclass = nullptr;
    ASSERT_EQ(lib->GetTypeInfo(1, &coclass), S_OK);
    INT implFlags = 0;
    EXPECT_EQ(coclass->GetImplTypeFlags(0, &implFlags), S_OK);
    EXPECT_EQ(implFlags, IMPLTYPEFLAG_FDEFAULT);
    HREFTYPE ref = 0;
    ASSERT_EQ(coclass->GetRefTypeOfImplType(0, &ref), S_OK);
    ITypeInfo* implemented = nullptr;
    ASSERT_EQ(coclass->GetRefTypeInfo(ref, &implemented), S_OK);
    EXPECT_EQ(implemented, info);
    implemented->Release();
    coclass->Release();
    info->Release();
    lib->Release();
    // Resource 2 is none, and a file that is no description is refused.
    EXPECT_EQ(LoadTypeLibEx((modulePath(module_) + u"\\2").c_str(), REGKIND_NONE, &lib), TYPE_E_CANTLOADLIBRARY);
    EXPECT_EQ(LoadTypeLibEx(u"C:\\nowhere\\none.tlb", REGKIND_NONE, &lib), TYPE_E_CANTLOADLIBRARY);
    HANDLE f2 = CreateFileW(u"C:\\junk.tlb", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f2, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(f2, "MSFT\x02\x00", 6, &written, nullptr);
    CloseHandle(f2);
    EXPECT_EQ(LoadTypeLibEx(u"C:\\junk.tlb", REGKIND_NONE, &lib), TYPE_E_INVDATAREAD);
}

TEST_F(Calculator, LateBoundCallsReachTheMembers) {
    VARIANT r;
    VariantInit(&r);
    ASSERT_EQ(call(u"join", {text(u"Corvane "), text(u"M714e")}, &r), S_OK);  // names in any case
    ASSERT_EQ(r.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(r.bstrVal), u"Corvane M714e");
    VariantClear(&r);
    // A number given as text is converted to the parameter's type.
    ASSERT_EQ(call(u"Add", {number(40), text(u"2")}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_I4);
    EXPECT_EQ(r.lVal, 42);
    // A property: put, then get.
    ASSERT_EQ(call(u"Count", {number(7)}, nullptr, DISPATCH_PROPERTYPUT), S_OK);
    ASSERT_EQ(call(u"Count", {}, &r, DISPATCH_PROPERTYGET), S_OK);
    EXPECT_EQ(r.lVal, 7);
    EXPECT_EQ(call(u"Count", {number(-1)}, nullptr, DISPATCH_PROPERTYPUT), DISP_E_EXCEPTION);
    // A VARIANT goes as it is and comes back.
    VARIANT flag;
    VariantInit(&flag);
    flag.vt = VT_BOOL;
    flag.boolVal = VARIANT_TRUE;
    ASSERT_EQ(call(u"Echo", {flag}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_BOOL);
    EXPECT_EQ(r.boolVal, VARIANT_TRUE);
    // Out parameters by reference, the result beside them.
    BSTR head = SysAllocString(u"old");
    SHORT length = 0;
    VARIANT headRef, lengthRef;
    VariantInit(&headRef);
    VariantInit(&lengthRef);
    headRef.vt = VT_BSTR | VT_BYREF;
    headRef.byref = &head;
    lengthRef.vt = VT_I2 | VT_BYREF;
    lengthRef.byref = &length;
    ASSERT_EQ(call(u"Split", {text(u"abcdef"), headRef, lengthRef}, &r), S_OK);
    EXPECT_EQ(std::u16string(head), u"abc");
    EXPECT_EQ(length, 6);
    EXPECT_EQ(r.vt, VT_BOOL);
    EXPECT_EQ(r.boolVal, VARIANT_FALSE);
    SysFreeString(head);
    // Floating arguments take their own registers.
    VARIANT factor, offset;
    VariantInit(&factor);
    VariantInit(&offset);
    factor.vt = VT_R8;
    factor.dblVal = 1.25;
    offset.vt = VT_R4;
    offset.fltVal = 0.5f;
    ASSERT_EQ(call(u"Scale", {factor, offset}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_R8);
    EXPECT_DOUBLE_EQ(r.dblVal, 3.0);
}

TEST_F(Calculator, FaultsOfTheCallAndOfTheMember) {
    VARIANT r;
    VariantInit(&r);
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR unknown[] = {const_cast<LPOLESTR>(u"Divide")};
    EXPECT_EQ(calc_->GetIDsOfNames(IID_NULL, unknown, 1, 0, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXPECT_EQ(calc_->Invoke(99, IID_NULL, 0, DISPATCH_METHOD, &none, &r, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(call(u"Add", {number(1)}, &r), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(call(u"Add", {number(1), text(u"two")}, &r), DISP_E_TYPEMISMATCH);
    // The member's failure comes back with its code and its error information.
    EXCEPINFO info{};
    ASSERT_EQ(call(u"Fail", {number(LONG(E_ACCESSDENIED))}, &r, DISPATCH_METHOD, &info), DISP_E_EXCEPTION);
    EXPECT_EQ(info.scode, E_ACCESSDENIED);
    ASSERT_NE(info.bstrDescription, nullptr);
    EXPECT_EQ(std::u16string(info.bstrDescription), u"the calculator refused");
    EXPECT_EQ(std::u16string(info.bstrSource), u"Calc");
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrSource);
    // The early-bound face answers the same.
    BSTR joined = nullptr;
    ASSERT_EQ(calc_->Join(const_cast<BSTR>(u"a"), nullptr, &joined), S_OK);
    EXPECT_EQ(std::u16string(joined), u"a");
    SysFreeString(joined);
}

TEST_F(Calculator, RegisteredLibraryIsFoundByItsIdAndRemoved) {
    ITypeLib* lib = nullptr;
    EXPECT_EQ(LoadRegTypeLib(kLibId, 1, 2, 0, &lib), TYPE_E_LIBNOTREGISTERED);
    const std::u16string path = modulePath(module_);
    ASSERT_EQ(LoadTypeLibEx(path.c_str(), REGKIND_REGISTER, &lib), S_OK);
    lib->Release();
    WCHAR value[MAX_PATH] = {};
    DWORD bytes = sizeof value;
    ASSERT_EQ(RegGetValueW(HKEY_CLASSES_ROOT, u"TypeLib\\{BF6B509B-A932-492F-A372-8ADAFE87B873}\\1.2\\0\\win64", nullptr,
                           RRF_RT_REG_SZ, nullptr, value, &bytes),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(value), path);
    bytes = sizeof value;
    ASSERT_EQ(RegGetValueW(HKEY_CLASSES_ROOT, u"Interface\\{B21DA3C7-26D9-4B63-88B9-13E8FFA43C16}\\TypeLib", nullptr,
                           RRF_RT_REG_SZ, nullptr, value, &bytes),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(value), u"{BF6B509B-A932-492F-A372-8ADAFE87B873}");
    ASSERT_EQ(LoadRegTypeLib(kLibId, 1, 2, 0, &lib), S_OK);
    ITypeInfo* info = nullptr;
    EXPECT_EQ(lib->GetTypeInfoOfGuid(IID_ICalc, &info), S_OK);
    info->Release();
    lib->Release();
    ASSERT_EQ(UnRegisterTypeLib(kLibId, 1, 2, 0, SYS_WIN64), S_OK);
    EXPECT_EQ(LoadRegTypeLib(kLibId, 1, 2, 0, &lib), TYPE_E_LIBNOTREGISTERED);
    HKEY h = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Interface\\{B21DA3C7-26D9-4B63-88B9-13E8FFA43C16}", 0, KEY_READ, &h),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"TypeLib\\{BF6B509B-A932-492F-A372-8ADAFE87B873}", 0, KEY_READ, &h),
              ERROR_FILE_NOT_FOUND);
}

// The description written and read back is the same library; damage is refused with its line.
TEST(TypeLibDescription, RoundTripsAndRefusesDamage) {
    using namespace m714e;
    const idl::Definitions d = idl::parse(
        "[object, uuid(B21DA3C7-26D9-4B63-88B9-13E8FFA43C16), dual] interface I : IDispatch {\n"
        "  [id(3), helpstring(\"say \\\"hi\\\"\")] HRESULT Say([in] BSTR what, [out, retval] long* n);\n"
        "  [propget, id(4)] HRESULT On([out, retval] VARIANT_BOOL* on);\n};\n"
        "[uuid(BF6B509B-A932-492F-A372-8ADAFE87B873), version(2.5)] library L {\n"
        "  [uuid(A201536A-716C-40B1-AC51-9D6E4795E024)] coclass C { [default] interface I; };\n};\n",
        "t.idl");
    const std::string text = typelib::write(d.library);
    typelib::Library back;
    std::string why;
    ASSERT_TRUE(typelib::read(text, back, why)) << why;
    EXPECT_EQ(typelib::write(back), text);
    ASSERT_EQ(back.interfaces.size(), 1u);
    EXPECT_EQ(back.interfaces[0].methods[0].help, "say \"hi\"");
    EXPECT_EQ(back.interfaces[0].methods[1].slot, 8);
    EXPECT_EQ(back.major, 2);
    EXPECT_EQ(back.minor, 5);
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = text;
        const size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? std::string() : t.replace(at, from.size(), to);
    };
    const std::string damaged[] = {
        "",
        "m714e-typelib 2\n",
        text.substr(0, text.rfind("end")),                             // cut short
        text + "method \"Stray\" 9 1 9 \"HRESULT\" \"\"\n",             // after the end
        replaced("1 7 \"HRESULT\"", "1 900 \"HRESULT\""),                // a slot past the table
        replaced("\"BSTR\" 1", "\"BSTR*\" 1"),                           // an in value by pointer
        replaced("\"long*\" 10", "\"long*\" 2"),                         // retval flag lost: fine
        replaced("implements \"I\"", "implements \"J\""),                // of no interface
        "m714e-typelib 1\nlibrary \"L\" {nonsense} 1 0 0 \"\"\nend\n",
    };
    for (size_t i = 0; i < std::size(damaged); ++i) {
        typelib::Library out;
        EXPECT_EQ(typelib::read(damaged[i], out, why), i == 6) << damaged[i];
    }
}

// What the compiler cannot take is refused with the file and line, never left out.
TEST(InterfaceCompiler, RefusesWhatItCannotTakeNamingTheLine) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"[object, uuid(B21DA3C7-26D9-4B63-88B9-13E8FFA43C16)]\ninterface I : IUnknown {\n  HRESULT F([in] char* p);\n};",
         "t.idl:3: the type char cannot cross"},
        {"[object]\ninterface I : IUnknown { HRESULT F(); };", "t.idl:2: the interface I has no uuid"},
        {"[object, uuid(B21DA3C7-26D9-4B63-88B9-13E8FFA43C16)]\ninterface I : IMissing { };",
         "t.idl:2: the base interface IMissing is not declared"},
        {"[object, uuid(B21DA3C7-26D9-4B63-88B9-13E8FFA43C16)]\ninterface I : IUnknown {\n\n  long F();\n};",
         "t.idl:4: a method across processes answers an HRESULT"},
        {"[object, uuid(B21DA3C7-26D9-4B63-88B9-13E8FFA43C16)]\ninterface I : IUnknown {\n  HRESULT F([out, retval] long* a, [in] long b);\n};",
         "t.idl:3: a retval parameter comes last"},
        {"[object, uuid(B21DA3C7-26D9-4B63-88B9-13E8FFA43C16), local]\ninterface I : IUnknown { };",
         "t.idl:2: a local interface cannot cross"},
        {"[object, uuid(B21DA3C7-26D9-4B63-88B9-13E8FFA43C16), async_uuid(x)]\ninterface I : IUnknown { };",
         "t.idl:1: the attribute async_uuid is not taken"},
        {"[object, uuid(B21DA3C7-26D9-4B63-88B9-13E8FFA43C16)]\ninterface I : IUnknown {\n  HRESULT F([out] long a);\n};",
         "t.idl:3: the out parameter a is no pointer"},
    };
    for (const Case& c : cases) {
        try {
            m714e::idl::parse(c.text, "t.idl");
            ADD_FAILURE() << "taken: " << c.text;
        } catch (const m714e::idl::Error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.expected, 0), 0u) << e.what();
        }
    }
}

// The module's registry scripts, run through the registrar as a server's registration runs them.
class Registrar : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = LoadLibraryW(u"com_test_calc.dll");
        ASSERT_NE(module_, nullptr);
        run_ = reinterpret_cast<HRESULT (*)(UINT, BOOL)>(
            reinterpret_cast<void*>(GetProcAddress(module_, "ComTestCalc_Registry")));
        ASSERT_NE(run_, nullptr);
    }
    void TearDown() override {
        plat::setDebugSink({});
        if (module_) FreeLibrary(module_);
    }
    static std::u16string text(const char16_t* key, const char16_t* name) {
        WCHAR value[MAX_PATH] = {};
        DWORD bytes = sizeof value;
        if (RegGetValueW(HKEY_CLASSES_ROOT, key, name, RRF_RT_REG_SZ, nullptr, value, &bytes) != ERROR_SUCCESS)
            return u"<none>";
        return value;
    }
    static bool exists(const char16_t* key) {
        HKEY h = nullptr;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
        RegCloseKey(h);
        return true;
    }
    HMODULE module_ = nullptr;
    HRESULT (*run_)(UINT, BOOL) = nullptr;
};

constexpr const char16_t* kClass = u"CLSID\\{A201536A-716C-40B1-AC51-9D6E4795E024}";

TEST_F(Registrar, ScriptWritesTheReplacedKeysAndRebuildsForcedOnes) {
    ASSERT_EQ(run_(101, TRUE), S_OK);
    ASSERT_EQ(run_(102, TRUE), S_OK);
    EXPECT_EQ(text(kClass, nullptr), u"Calc");
    EXPECT_EQ(text((std::u16string(kClass) + u"\\InprocServer32").c_str(), nullptr), modulePath(module_));
    EXPECT_EQ(text((std::u16string(kClass) + u"\\InprocServer32").c_str(), u"ThreadingModel"), u"Apartment");
    EXPECT_EQ(text(kClass, u"AppID"), u"{9A2B6C11-3D4E-4F50-8A61-7B8C9DAEBFC0}");
    EXPECT_EQ(text(u"AppID\\{9A2B6C11-3D4E-4F50-8A61-7B8C9DAEBFC0}", u"DllSurrogate"), u"");
    DWORD enabled = 0, bytes = sizeof enabled;
    ASSERT_EQ(RegGetValueW(HKEY_CLASSES_ROOT, (std::u16string(kClass) + u"\\Elevation").c_str(), u"Enabled",
                           RRF_RT_REG_DWORD, nullptr, &enabled, &bytes),
              ERROR_SUCCESS);
    EXPECT_EQ(enabled, 1u);
    BYTE flags[4] = {};
    bytes = sizeof flags;
    ASSERT_EQ(RegGetValueW(HKEY_CLASSES_ROOT, kClass, u"Flags", RRF_RT_REG_BINARY, nullptr, flags, &bytes),
              ERROR_SUCCESS);
    EXPECT_EQ(bytes, 2u);
    EXPECT_EQ(flags[0], 0x0A);
    EXPECT_EQ(flags[1], 0x0B);
    // A key added under the forced class by hand is gone after the second run; the rest is the same.
    HKEY stray = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, (std::u16string(kClass) + u"\\Stray").c_str(), 0, nullptr, 0,
                              KEY_WRITE, nullptr, &stray, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(stray);
    ASSERT_EQ(run_(102, TRUE), S_OK);
    EXPECT_FALSE(exists((std::u16string(kClass) + u"\\Stray").c_str()));
    EXPECT_EQ(text((std::u16string(kClass) + u"\\InprocServer32").c_str(), nullptr), modulePath(module_));
    // Backwards: the class goes, the NoRemove roots stay.
    ASSERT_EQ(run_(102, FALSE), S_OK);
    ASSERT_EQ(run_(101, FALSE), S_OK);
    EXPECT_FALSE(exists(kClass));
    EXPECT_FALSE(exists(u"AppID\\{9A2B6C11-3D4E-4F50-8A61-7B8C9DAEBFC0}"));
    EXPECT_TRUE(exists(u"CLSID"));
    EXPECT_TRUE(exists(u"AppID"));
}

TEST_F(Registrar, FaultyScriptWritesNothingAndNamesItsLine) {
    std::vector<std::string> said;
    plat::setDebugSink([&](std::u16string_view t) { said.push_back(plat::toUtf8(std::u16string(t))); });
    EXPECT_EQ(run_(103, TRUE), DISP_E_EXCEPTION);
    EXPECT_FALSE(exists(u"CLSID\\{9D397169-51B0-45BE-B536-E28979D7FE62}"));
    ASSERT_FALSE(said.empty());
    EXPECT_NE(said.back().find("line 8"), std::string::npos) << said.back();
    EXPECT_EQ(run_(104, TRUE), DISP_E_EXCEPTION);
    EXPECT_NE(said.back().find("%NOSUCH%"), std::string::npos) << said.back();
    EXPECT_FALSE(exists(u"CLSID\\{9D397169-51B0-45BE-B536-E28979D7FE62}"));
    EXPECT_EQ(run_(105, TRUE), HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND));
}

}  // namespace

namespace {

// The calculator's class made by its id, whole and inside an outer object, through the module's
// class factory; the module may go once nothing of it is held.
TEST(ClassLibrary, FactoryMakesWholeAndAggregatedObjectsAndHoldsTheModule) {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    HMODULE module = LoadLibraryW(u"com_test_calc.dll");
    ASSERT_NE(module, nullptr);
    auto entry = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(module, name)); };
    auto registerServer = reinterpret_cast<HRESULT (*)()>(entry("DllRegisterServer"));
    auto canUnload = reinterpret_cast<HRESULT (*)()>(entry("DllCanUnloadNow"));
    auto getClassObject = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(entry("DllGetClassObject"));
    ASSERT_TRUE(registerServer && canUnload && getClassObject);
    ASSERT_EQ(registerServer(), S_OK);
    EXPECT_EQ(canUnload(), S_OK);

    ICalc* calc = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_Calc, nullptr, CLSCTX_INPROC_SERVER, IID_ICalc, reinterpret_cast<void**>(&calc)),
              S_OK);
    EXPECT_EQ(canUnload(), S_FALSE);
    // Dual: the late-bound face is the same object's, by the registered library.
    IDispatch* dispatch = nullptr;
    ASSERT_EQ(calc->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"Add")};
    DISPID id = 0;
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 2);
    dispatch->Release();
    IUnknown* none = nullptr;
    EXPECT_EQ(calc->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&none)), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    calc->Release();
    EXPECT_EQ(canUnload(), S_OK);

    // A locked factory holds the module; another class id has no factory here.
    IClassFactory* factory = nullptr;
    ASSERT_EQ(getClassObject(CLSID_Calc, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(canUnload(), S_FALSE);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(canUnload(), S_OK);
    void* other = nullptr;
    EXPECT_EQ(getClassObject(IID_ICalc, IID_IClassFactory, &other), CLASS_E_CLASSNOTAVAILABLE);

    // Aggregated: the outer object is asked for everything, and counts the references.
    struct Outer : IUnknown {
        IUnknown* inner = nullptr;
        ULONG refs = 1;
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
            if (riid == IID_IUnknown) {
                *ppv = this;
                AddRef();
                return S_OK;
            }
            return inner->QueryInterface(riid, ppv);
        }
        STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
        STDMETHODIMP_(ULONG) Release() override { return --refs; }
    } outer;
    void* refused = nullptr;
    EXPECT_EQ(factory->CreateInstance(&outer, IID_ICalc, &refused), CLASS_E_NOAGGREGATION);
    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)), S_OK);
    ICalc* face = nullptr;
    ASSERT_EQ(outer.inner->QueryInterface(IID_ICalc, reinterpret_cast<void**>(&face)), S_OK);
    EXPECT_EQ(outer.refs, 2u);  // the face's reference is the outer object's
    IUnknown* identity = nullptr;
    ASSERT_EQ(face->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(identity, static_cast<IUnknown*>(&outer));
    identity->Release();
    LONG sum = 0;
    EXPECT_EQ(face->Add(2, 3, &sum), S_OK);
    EXPECT_EQ(sum, 5);
    face->Release();
    EXPECT_EQ(outer.refs, 1u);
    EXPECT_EQ(canUnload(), S_FALSE);
    outer.inner->Release();
    EXPECT_EQ(canUnload(), S_OK);
    factory->Release();

    auto unregisterServer = reinterpret_cast<HRESULT (*)()>(entry("DllUnregisterServer"));
    EXPECT_EQ(unregisterServer(), S_OK);
    ICalc* gone = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_Calc, nullptr, CLSCTX_INPROC_SERVER, IID_ICalc, reinterpret_cast<void**>(&gone)),
              REGDB_E_CLASSNOTREG);
    FreeLibrary(module);
    CoUninitialize();
}

}  // namespace
