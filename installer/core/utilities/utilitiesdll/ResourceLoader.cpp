// ResourceLoader, TextResourceLoader and ProductStringLoader.
#include "ResourceLoader.h"

#include "ActivationContext.h"
#include "PrintDriver.h"
#include "SimpleFile.h"

namespace {

const long kInsufficientBuffer = long(0x8007007AL);
const long kInvalidArgument = long(0x80070057L);
const long kFail = long(0x80004005L);
const LONG kFamilyM = 8430, kFamilyE = 8431, kFamilyD = 8432;

// The maker's own products, as model names name them.
const WCHAR* const kOwnProducts[] = {WTEXT("M714e"), WTEXT("M714"), WTEXT("M710"), WTEXT("Zanto")};

// A value table row: the text id, and the id for the family or model the row chooses by (0: none).
struct Row {
    LONG value;
    unsigned id;
    enum Choice { kNone, kFamilyIsM, kFamilyIsE, kFamilyIsD, kOwnModel } choice;
    unsigned chosenId;
};

// The rows that name their text by hand; the runs 6430-6510, 6800-6810 and 6820-6865 otherwise
// count on from 31500, 32000 and 32025.
const Row kRows[] = {
    {6381, 31600, Row::kOwnModel, 31601},  {6386, 31602, Row::kOwnModel, 31603}, {6403, 31604, Row::kNone, 0},
    {6404, 31605, Row::kNone, 0},          {6439, 31509, Row::kFamilyIsM, 31588}, {6440, 31510, Row::kFamilyIsM, 31589},
    {6455, 31520, Row::kFamilyIsM, 31587}, {6496, 31568, Row::kFamilyIsM, 31590}, {6508, 31570, Row::kFamilyIsM, 31582},
    {6730, 103, Row::kNone, 0},            {6800, 32000, Row::kFamilyIsM, 32026}, {6807, 32011, Row::kFamilyIsM, 32010},
    {6809, 10001, Row::kNone, 0},          {6820, 32025, Row::kFamilyIsM, 32061}, {6833, 32014, Row::kFamilyIsM, 32013},
    {6834, 32015, Row::kFamilyIsE, 40926}, {6838, 40954, Row::kFamilyIsM, 32042}, {7153, 31606, Row::kOwnModel, 31607},
    {7622, 40169, Row::kFamilyIsD, 10431}, {7789, 31608, Row::kOwnModel, 31609}, {7790, 31610, Row::kOwnModel, 31611},
    {8510, 40790, Row::kNone, 0},          {8511, 40791, Row::kNone, 0},          {8512, 40792, Row::kNone, 0},
    {20231, 31612, Row::kOwnModel, 31613}, {20240, 31614, Row::kOwnModel, 31615},
};

bool ownModel(const CXString& model) {
    for (const WCHAR* name : kOwnProducts)
        if (!model.IsEmpty() && model.Find(name) >= 0) return true;
    return false;
}

}  // namespace

ResourceLoader::ResourceLoader() : m_module(nullptr), m_owned(false) {}
ResourceLoader::ResourceLoader(HINSTANCE module) : m_module(module), m_owned(false) {}

ResourceLoader::~ResourceLoader() {
    if (m_module != nullptr && m_owned) FreeLibrary(m_module);
    m_module = nullptr;
}

bool ResourceLoader::LoadDll(CXString& path) {
    if (m_module != nullptr) return false;
    HMODULE loaded = nullptr;
    {
        const ZantoUtilities::SetupCoreActivationScope scope;
        loaded = LoadLibraryW(path);
    }
    if (loaded == nullptr) return false;
    m_module = loaded;
    m_owned = true;
    return true;
}

bool ResourceLoader::LoadTextResDll(void* printer) {
    if (m_module != nullptr) return false;
    CXString path = PrintDriver().GetDriverFiles(static_cast<HANDLE>(printer), PrintDriver::LanguageResourceFile, CXString());
    return LoadDll(path);
}

HINSTANCE ResourceLoader::GetInstance() { return m_module; }

CXString ResourceLoader::LoadStringW(unsigned id) {
    CXString text;
    (void)text.LoadStringW(m_module, id);
    return text;
}

long ResourceLoader::LoadStringW(unsigned id, unsigned short* buffer, unsigned long bufferBytes) {
    if (buffer == nullptr || bufferBytes < 2) return kInvalidArgument;
    const CXString text = LoadStringW(id);
    const unsigned long room = bufferBytes / 2;
    const unsigned long length = static_cast<unsigned long>(text.GetLength());
    const unsigned long copied = length < room ? length : room - 1;
    for (unsigned long i = 0; i < copied; ++i) buffer[i] = static_cast<unsigned short>(text.GetAt(int(i)));
    buffer[copied] = 0;
    return copied == length ? S_OK : kInsufficientBuffer;
}

long ResourceLoader::LoadCustomResource(const unsigned short* name, const unsigned short* type, ByteBuffer& out, bool) {
    HRSRC found = FindResourceW(m_module, reinterpret_cast<LPCWSTR>(name), reinterpret_cast<LPCWSTR>(type));
    if (found == nullptr) return kFail;
    HGLOBAL loaded = LoadResource(m_module, found);
    const DWORD size = SizeofResource(m_module, found);
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr && size != 0) return kFail;
    out = ByteBuffer(static_cast<const unsigned char*>(bytes), size);
    return S_OK;
}

long ResourceLoader::LoadCustomResource(unsigned id, const unsigned short* type, ByteBuffer& out, bool unused) {
    return LoadCustomResource(reinterpret_cast<const unsigned short*>(MAKEINTRESOURCEW(WORD(id))), type, out, unused);
}

long ResourceLoader::UnpackCustomResourceToFile(unsigned id, const CXString& type, CXString& path, bool unused) {
    ByteBuffer bytes;
    if (LoadCustomResource(id, reinterpret_cast<const unsigned short*>(static_cast<const WCHAR*>(type)), bytes, unused) != S_OK)
        return kFail;
    SimpleFile(path).WriteTheFile(bytes);
    return S_OK;
}

void ResourceLoader::Unload() {
    // A module of the caller's stays the caller's to free.
    if (m_module != nullptr && m_owned) FreeLibrary(m_module);
    m_module = nullptr;
    m_owned = false;
}

const WCHAR* const TextResourceLoader::kLibraryName = WTEXT("uitext01.dll");
std::unique_ptr<ResourceLoader> TextResourceLoader::m_apResourceLoader;

bool TextResourceLoader::Initialize(bool reload) {
    CXString name(kLibraryName);
    return Initialize(name, reload);
}

bool TextResourceLoader::Initialize(void* printer, bool reload) {
    if (m_apResourceLoader && !reload) return true;
    m_apResourceLoader.reset();
    m_apResourceLoader = std::make_unique<ResourceLoader>();
    return m_apResourceLoader->LoadTextResDll(printer);
}

bool TextResourceLoader::Initialize(CXString path, bool reload) {
    if (m_apResourceLoader && !reload) return true;
    m_apResourceLoader.reset();
    m_apResourceLoader = std::make_unique<ResourceLoader>();
    return m_apResourceLoader->LoadDll(path);
}

CXString TextResourceLoader::LoadStringW(UINT_PTR id) {
    return m_apResourceLoader ? m_apResourceLoader->LoadStringW(unsigned(id)) : CXString();
}

CXString TextResourceLoader::LoadStringFromResourceIdString(CXString idText) {
    return LoadStringW(UINT_PTR(unsigned(_wtoi(idText))));
}

long TextResourceLoader::LoadStringW(UINT_PTR id, unsigned short* buffer, unsigned long bufferBytes) {
    return m_apResourceLoader ? m_apResourceLoader->LoadStringW(unsigned(id), buffer, bufferBytes) : -1;
}

HINSTANCE TextResourceLoader::GetInstance() { return m_apResourceLoader ? m_apResourceLoader->GetInstance() : nullptr; }

ProductStringLoader::ProductStringLoader(DataModelIds::tagValueEnum family) : m_family(family) {}
ProductStringLoader::ProductStringLoader(DataModelIds::tagValueEnum family, const CXString& modelName)
    : m_family(family), m_modelName(modelName) {}
ProductStringLoader::ProductStringLoader(const ProductStringLoader& other) = default;
ProductStringLoader& ProductStringLoader::operator=(const ProductStringLoader& other) = default;
ProductStringLoader::~ProductStringLoader() = default;

CXString ProductStringLoader::LoadStringW(unsigned id) const {
    const bool m = LONG(m_family) == kFamilyM;
    if (id == 32000 || id == 32026) id = m ? 32026 : 32000;
    else if (id == 32027) id = 32003;
    else if (id == 32010 || id == 32011) id = m ? 32010 : 32011;
    else if (id == 32013 || id == 32014) id = m ? 32013 : 32014;
    return TextResourceLoader::LoadStringW(id);
}

unsigned ProductStringLoader::textIdForValue(LONG value) const {
    for (const Row& row : kRows) {
        if (row.value != value) continue;
        const LONG family = LONG(m_family);
        const bool chosen = (row.choice == Row::kFamilyIsM && family == kFamilyM) ||
                            (row.choice == Row::kFamilyIsE && family == kFamilyE) ||
                            (row.choice == Row::kFamilyIsD && family == kFamilyD) ||
                            (row.choice == Row::kOwnModel && ownModel(m_modelName));
        return chosen ? row.chosenId : row.id;
    }
    if (value >= 6430 && value <= 6510 && value != 6498) return unsigned(31500 + value - 6430);
    if (value >= 6800 && value <= 6810) return unsigned(32000 + value - 6800);
    if (value >= 6820 && value <= 6865) return unsigned(32025 + value - 6820);
    return 0;
}

CXString ProductStringLoader::GetStringForValue(DataModelIds::tagValueEnum value) const {
    const auto it = m_overrides.find(LONG(value));
    if (it != m_overrides.end()) return it->second;
    const unsigned id = textIdForValue(LONG(value));
    return id == 0 ? CXString() : LoadStringW(id);
}

void ProductStringLoader::SetStringForValue(DataModelIds::tagValueEnum value, CXString text) {
    m_overrides.emplace(LONG(value), text);
}
