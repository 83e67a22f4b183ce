// MicrosoftXmlParser: loading bytes into the DOM document and writing it out, with the guards
// that turn every failure into the parser's exception.
#include "MicrosoftXmlParser.h"

#include <cstring>

#include "SimpleFile.h"
#include "ZantoException.h"
#include "ZantoUtilities.h"

namespace {

const short kParseFailed = 1;
const short kReportedDuringParse = 2;
const short kGenerationFailed = 3;
const short kComInitialisationFailed = 24;

[[noreturn]] void throwParse(const char* function, short code) {
    ZantoThrow<ZpifParseException>("ZpifParseException", CXString(), __FILE__, __LINE__, function, code);
}

// A fixed global block freed on every way out.
class GlobalBlock {
public:
    explicit GlobalBlock(HGLOBAL h) : m_h(h) {}
    ~GlobalBlock() {
        if (m_h != nullptr) (void)GlobalFree(m_h);
    }
    GlobalBlock(const GlobalBlock&) = delete;
    GlobalBlock& operator=(const GlobalBlock&) = delete;
    HGLOBAL get() const { return m_h; }

private:
    HGLOBAL m_h;
};

}  // namespace

MicrosoftComLibrary::MicrosoftComLibrary() : m_initialised(false) {
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (hr == S_OK || hr == S_FALSE) {
        m_initialised = true;
    } else if (hr != RPC_E_CHANGED_MODE) {
        ZantoThrow<ZpifParseException>("ZpifParseException", CXString(), __FILE__, __LINE__,
                                       "MicrosoftComLibrary::MicrosoftComLibrary", kComInitialisationFailed);
    }
}

MicrosoftComLibrary::~MicrosoftComLibrary() {
    if (m_initialised) CoUninitialize();
}

MicrosoftXmlParser::MicrosoftXmlParser(const CXString& systemId, bool validateOnParse)
    : ZantoXmlParser(systemId, validateOnParse) {}

MicrosoftXmlParser::~MicrosoftXmlParser() = default;

bool MicrosoftXmlParser::parse(const CXString& path) {
    SimpleFile file(path);
    if (!file.FileExists()) return false;
    ByteBuffer bytes;
    file.ReadTheFile(bytes);
    parse(bytes.getLpbyte(), bytes.getDword());
    return true;
}

void MicrosoftXmlParser::load(unsigned char* const buffer, DWORD length) {
    GlobalBlock block(GlobalAlloc(GMEM_FIXED, length));
    if (block.get() == nullptr) ZANTO_THROW(ExceptionOutOfMemory, "MicrosoftXmlParser::parse", CXString());
    void* bytes = GlobalLock(block.get());
    if (bytes == nullptr) ZANTO_THROW(ExceptionOutOfMemory, "MicrosoftXmlParser::parse", CXString());
    std::memcpy(bytes, buffer, length);
    (void)GlobalUnlock(block.get());
    ComRef<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(block.get(), FALSE, stream.out())))
        ZANTO_THROW(ExceptionOutOfMemory, "MicrosoftXmlParser::parse", CXString());
    // Relative references of a validated document (its DTD, its external entities) resolve in
    // the source's own folder, and nowhere else; the process's current folder is left alone.
    if (doValidationOnParse()) m_document.setSourceFolder(ZantoUtilities::getPathFromFileName(getSystemId()));
    m_document.setValidateOnParse(doValidationOnParse());
    if (m_document.load(stream.get()) == 0) throwParse("MicrosoftXmlParser::parse", kReportedDuringParse);
}

void MicrosoftXmlParser::parse(unsigned char* const buffer, DWORD length) {
    if (buffer == nullptr || length == 0) return;
    bool reported = false;
    try {
        load(buffer, length);
    } catch (const ZpifParseException& e) {
        if (e.GetCode() != kReportedDuringParse) throw;
        reported = true;
    } catch (...) {
        throwParse("MicrosoftXmlParser::parse", kParseFailed);
    }
    // Thrown outside the guard: the details stay in the document's parse error.
    if (reported) throwParse("MicrosoftXmlParser::parse", kReportedDuringParse);
}

void MicrosoftXmlParser::serialise(XmlOutputCallback& output) {
    ComRef<IStream> stream;
    HRESULT saved = S_OK;
    try {
        if (FAILED(CreateStreamOnHGlobal(nullptr, FALSE, stream.out())))
            ZANTO_THROW(ExceptionOutOfMemory, "MicrosoftXmlParser::convertToXmlStream", CXString());
        saved = m_document.save(stream.get());
    } catch (const ZpifParseException&) {
        throw;
    } catch (...) {
        throwParse("MicrosoftXmlParser::convertToXmlStream", kGenerationFailed);
    }
    if (saved != S_OK) throwParse("MicrosoftXmlParser::convertToXmlStream", kGenerationFailed);
    try {
        HGLOBAL h = nullptr;
        if (FAILED(GetHGlobalFromStream(stream.get(), &h))) return;
        GlobalBlock block(h);
        stream = ComRef<IStream>();
        SIZE_T size = GlobalSize(block.get());
        if (size == 0) return;
        auto* bytes = static_cast<const unsigned char*>(GlobalLock(block.get()));
        if (bytes == nullptr) ZANTO_THROW(ExceptionOutOfMemory, "MicrosoftXmlParser::convertToXmlStream", CXString());
        // The engine ends its text with a line break; the output gets the document without it.
        if (size >= 2 && ((bytes[size - 2] == '\r' && bytes[size - 1] == '\n') ||
                          (bytes[size - 2] == '\n' && bytes[size - 1] == '\r')))
            size -= 2;
        output.handleOutput(bytes, DWORD(size));
        (void)GlobalUnlock(block.get());
    } catch (const ZpifParseException&) {
        throw;
    } catch (...) {
        throwParse("MicrosoftXmlParser::convertToXmlStream", kGenerationFailed);
    }
}

void MicrosoftXmlParser::convertToXmlStream(XmlOutputCallback& output) { serialise(output); }

std::unique_ptr<XmlDomDocument> MicrosoftXmlParser::getDocument() {
    return std::make_unique<MicrosoftDomDocument>(m_document);
}

CXString MicrosoftXmlParser::formatCOMExceptionDisplayString(_com_error& error) {
    const HRESULT hr = error.Error();
    CXString message;
    WCHAR* text = nullptr;
    if (FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, DWORD(hr), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&text),
                       0, nullptr) != 0 &&
        text != nullptr) {
        message = text;
        LocalFree(text);
        if (message.GetLength() > 1 && message[message.GetLength() - 1] == WCHAR('\n')) {
            (void)message.Delete(message.GetLength() - 1, 1);
            if (message.GetLength() > 0 && message[message.GetLength() - 1] == WCHAR('\r'))
                (void)message.Delete(message.GetLength() - 1, 1);
        }
    } else if (DWORD(hr) >= 0x80040201u && DWORD(hr) <= 0x8004FFFFu) {
        message = ZantoUtilities::formatString(WTEXT("IDispatch error #%d"), int(DWORD(hr) - 0x80040200u));
    } else {
        message = ZantoUtilities::formatString(WTEXT("Unknown error 0x%0lX"), DWORD(hr));
    }
    BSTR source = nullptr, description = nullptr;
    if (IErrorInfo* info = error.ErrorInfo()) {
        (void)info->GetSource(&source);
        (void)info->GetDescription(&description);
        info->Release();
    }
    const CXString result = ZantoUtilities::formatString(
        WTEXT("_com_error - Code=0x%lx. Message='%s'. Source='%s'. Description='%s'"), DWORD(hr),
        static_cast<const WCHAR*>(message), static_cast<const WCHAR*>(source), static_cast<const WCHAR*>(description));
    SysFreeString(source);
    SysFreeString(description);
    return result;
}
