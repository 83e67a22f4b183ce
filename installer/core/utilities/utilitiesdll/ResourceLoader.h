// The installer's texts come from a language resource library: ResourceLoader wraps one module
// and reads its strings and custom resources, TextResourceLoader holds the process's one loader
// of the language library, and ProductStringLoader gives the display text of a data-model value
// with the choices a product family makes.
#pragma once

#include <map>
#include <memory>

#include "ByteBuffer.h"
#include "CXString.h"
#include "DataModelIds.h"

class SETUPCORE_API ResourceLoader {
public:
    ResourceLoader();
    // A module the caller loaded; it is never freed here.
    explicit ResourceLoader(HINSTANCE module);
    virtual ~ResourceLoader();
    ResourceLoader(const ResourceLoader&) = delete;
    ResourceLoader& operator=(const ResourceLoader&) = delete;

    // False, keeping what it holds, when a module is held already; else loads the library with
    // setupcore's activation context active.
    bool LoadDll(CXString& path);
    // The printer driver's language resource file; ExceptionPrintDriverFailure passes through.
    bool LoadTextResDll(void* printer);
    HINSTANCE GetInstance();
    // Empty for a missing string.
    CXString LoadStringW(unsigned id);
    // bufferBytes is the buffer's size in bytes: S_OK when the text fits, 0x8007007A with the
    // text cut and terminated when not, E_INVALIDARG with nothing written below 2 bytes.
    long LoadStringW(unsigned id, unsigned short* buffer, unsigned long bufferBytes);
    // S_OK with the resource's bytes, E_FAIL (out unchanged) when it is not there.
    long LoadCustomResource(const unsigned short* name, const unsigned short* type, ByteBuffer& out, bool unused);
    long LoadCustomResource(unsigned id, const unsigned short* type, ByteBuffer& out, bool unused);
    // The resource written as the whole file, owner-only (SimpleFile's exceptions pass
    // through); E_FAIL, writing nothing, when it is missing.
    long UnpackCustomResourceToFile(unsigned id, const CXString& type, CXString& path, bool unused);
    // Frees a module this loader loaded and forgets it.
    void Unload();

private:
    HINSTANCE m_module;
    bool m_owned;
};

class SETUPCORE_API TextResourceLoader {
public:
    // The language library's bare file name, found by the system's search order.
    static const WCHAR* const kLibraryName;

    // With a loader in place and reload false: true, nothing done. Else a new loader replaces
    // the old one (freeing its library) and loads the library; its result is the answer.
    static bool Initialize(bool reload);
    static bool Initialize(void* printer, bool reload);
    static bool Initialize(CXString path, bool reload);
    // Empty without a loader.
    static CXString LoadStringW(UINT_PTR id);
    static CXString LoadStringFromResourceIdString(CXString idText);
    // -1 without a loader.
    static long LoadStringW(UINT_PTR id, unsigned short* buffer, unsigned long bufferBytes);
    static HINSTANCE GetInstance();

    static std::unique_ptr<ResourceLoader> m_apResourceLoader;
};

class SETUPCORE_API ProductStringLoader {
public:
    explicit ProductStringLoader(DataModelIds::tagValueEnum family);
    ProductStringLoader(DataModelIds::tagValueEnum family, const CXString& modelName);
    ProductStringLoader(const ProductStringLoader& other);
    ProductStringLoader& operator=(const ProductStringLoader& other);
    virtual ~ProductStringLoader();

    // The text of the family's variant of id.
    CXString LoadStringW(unsigned id) const;
    // The override of the value, else the text the value table names; empty for a value not
    // in it.
    CXString GetStringForValue(DataModelIds::tagValueEnum value) const;
    // Only the first override of a value counts.
    void SetStringForValue(DataModelIds::tagValueEnum value, CXString text);

private:
    // The text id the value table gives for a value, 0 when it lists none.
    unsigned textIdForValue(LONG value) const;

    DataModelIds::tagValueEnum m_family;
    CXString m_modelName;
    std::map<LONG, CXString> m_overrides;
};
