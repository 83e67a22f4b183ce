// ZantoException: descriptions, user-display identifiers and the codes of the whole tree.
#include "ZantoException.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>
#if defined(__GNUC__)
#include <cxxabi.h>
#endif

#include "ZantoUtilities.h"

namespace {

// what() hands out at most this many ANSI bytes of the description, terminator included.
const unsigned kWhatTextBytes = 2048;

// A class's name as its source writes it. GCC and Clang keep the mangled name in their type
// information ("13ExceptionHTTP"), MSVC a keyword in front of it ("class ExceptionHTTP"); a
// person reading a description wants neither.
std::string sourceClassName(const std::type_info& type) {
    std::string name = type.name();
#if defined(__GNUC__)
    int status = -1;
    if (char* plain = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status)) {
        if (status == 0) name = plain;
        std::free(plain);
    }
#endif
    for (const char* keyword : {"class ", "struct "}) {
        if (name.rfind(keyword, 0) == 0) name.erase(0, std::strlen(keyword));
    }
    return name;
}

// The folder and the name of a thrower's file; MSVC names sources with backslashes, GCC and
// Clang with the slashes of the build's command line.
int lastSeparator(const CXString& file) {
    const int back = file.ReverseFind(WCHAR('\\'));
    const int slash = file.ReverseFind(WCHAR('/'));
    return back > slash ? back : slash;
}

}  // namespace

ZantoException::ZantoException(const CXString& message, const CXString& file, int line, const CXString& function)
    : m_file(file), m_line(line), m_function(function), m_message(message), m_whatText(nullptr) {}

ZantoException::ZantoException(const ZantoException& other)
    : std::exception(),
      m_file(other.m_file),
      m_line(other.m_line),
      m_function(other.m_function),
      m_message(other.m_message),
      m_whatText(nullptr) {}

ZantoException::~ZantoException() { delete[] m_whatText; }

const char* ZantoException::what() const noexcept {
    if (m_whatText == nullptr) m_whatText = new char[kWhatTextBytes];
    const CXString description = GetExceptionDescription(*this);
    if (description.GetAsMultiByte(m_whatText, kWhatTextBytes) == 0) m_whatText[0] = 0;
    return m_whatText;
}

void ZantoException::Dump() const {}

CXString ZantoException::GetExceptionMesage() const { return m_message; }
CXString ZantoException::GetExceptionLocationFileName() const { return m_file; }
unsigned ZantoException::GetExceptionLocationLineNumber() const { return unsigned(m_line); }
CXString ZantoException::GetExceptionLocationFunctionName() const { return m_function; }

CXString ZantoException::GetExceptionType() const { return CXString(sourceClassName(typeid(*this)).c_str()); }

CXString ZantoException::GetExceptionIdentifierForUserDisplay() const {
    return GetExceptionTypeByNumericCode() + ZantoUtilities::formatString(WTEXT(":%04u"), unsigned(m_line));
}

CXString ZantoException::GetExceptionIdentifierForUserDisplay(const std::exception& e) {
    if (const auto* z = dynamic_cast<const ZantoException*>(&e)) return z->GetExceptionIdentifierForUserDisplay();
    return CXString(WTEXT("000:000:000"));
}

bool ZantoException::IsZantoException(const std::exception& e) {
    return dynamic_cast<const ZantoException*>(&e) != nullptr;
}

CXString ZantoException::GetLocationAndMessageDescription(const CXString& message, const CXString& file, int line,
                                                          const CXString& function) {
    using ZantoUtilities::formatString;
    const int separator = lastSeparator(file);
    const CXString folder = separator < 0 ? CXString() : file.Left(separator + 1);
    const CXString name = separator < 0 ? file : file.Mid(separator + 1);
    CXString text = formatString(WTEXT("Path:\t%s\r\n"), static_cast<const WCHAR*>(folder));
    text += formatString(WTEXT("File:\t%s\r\n"), static_cast<const WCHAR*>(name));
    text += formatString(WTEXT("Method:\t%s()\r\n"), static_cast<const WCHAR*>(function));
    text += formatString(WTEXT("Line:\t%u\r\n"), unsigned(line));
    if (!message.IsEmpty()) text += CXString(WTEXT("\r\nDetails:\r\n\t")) + message + WTEXT("\r\n");
    return text;
}

CXString ZantoException::GetExceptionDescription(const std::exception& e) {
    using ZantoUtilities::formatString;
    CXString text = formatString(WTEXT("Object of %S"), sourceClassName(typeid(e)).c_str());
    if (const auto* z = dynamic_cast<const ZantoException*>(&e)) {
        text += WTEXT(" thrown from:\r\n\r\n");
        text += GetLocationAndMessageDescription(z->m_message, z->m_file, z->m_line, z->m_function);
        return text;
    }
    const char* detail = e.what();
    if (detail != nullptr && *detail != 0)
        text += formatString(WTEXT("\r\n\r\n\t%S\r\n"), detail);
    else
        text += WTEXT("\r\n\r\n\tNo additional information available.\r\n");
    return text;
}

bool ZantoException::AllowForExceptionDebug(const CXString&, const CXString&, const CXString&, int, const CXString&,
                                            unsigned long) {
    return false;
}

bool ZantoException::ProcessFailedAssertion(const CXString&, const CXString&, const CXString&, const CXString&, int,
                                            const CXString&, unsigned long) {
    return false;
}

ExceptionFile::ExceptionFile(const CXString& message, const CXString& file, int line, const CXString& function)
    : ZantoException(message, file, line, function) {}
ExceptionFile::ExceptionFile(const ExceptionFile& other) : ZantoException(other) {}

#define ZANTO_DEFINE_FROM_LIST(Class, Base, Code)                                                          \
    Class::Class(const CXString& message, const CXString& file, int line, const CXString& function)        \
        : Base(message, file, line, function) {}                                                           \
    Class::Class(const Class& other) : Base(other) {}                                                      \
    CXString Class::GetExceptionTypeByNumericCode() const { return CXString(WTEXT(Code)); }
ZANTO_EXCEPTION_LIST(ZANTO_DEFINE_FROM_LIST)
#undef ZANTO_DEFINE_FROM_LIST

ZpifParseException::ZpifParseException(const CXString& message, const CXString& file, int line,
                                       const CXString& function, short code)
    : ZantoException(message, file, line, function), m_code(code) {}

ZpifParseException::ZpifParseException(const ZpifParseException& other)
    : ZantoException(other), m_code(other.m_code) {}

int ZpifParseException::GetCode() const { return m_code; }

CXString ZpifParseException::GetCodeString() const {
    static const WCHAR* const kNames[] = {
        WTEXT("ILLEGAL_ZPIFPARSE_EXCEPTION_CODE"),
        WTEXT("XMLEXCEPTION_RAISED_DURING_PARSE"),
        WTEXT("ERROR_REPORTED_DURING_PARSE"),
        WTEXT("XMLEXCEPTION_RAISED_DURING_XML_GENERATION"),
        WTEXT("HANDLEOUTPUT_METHOD_FAILED_IN_WRITECHARS"),
        WTEXT("DOMEXCEPTION_DURING_NODE_CONVERSION"),
        WTEXT("DOMEXCEPTION_DURING_NODE_CREATION"),
        WTEXT("NO_CATEGORY_FOR_ZPIF_ATTRIBUTE"),
        WTEXT("NO_XML_SOURCE_BUFFER_SPECIFIED"),
        WTEXT("NO_XML_OUTPUT_RECEIVER_SPECIFIED"),
        WTEXT("REQUIRED_DTD_NOT_SPECIFIED"),
        WTEXT("TYPE_OF_XML_DATA_NOT_SPECIFIED"),
        WTEXT("READFILE_FAILED"),
        WTEXT("FAILED_ALLOCATION_OF_XML_FILE_BUFFER"),
        WTEXT("FAILED_GETFILESIZE_DURING_READ"),
        WTEXT("FAILED_CREATFILE_DURING_READ"),
        WTEXT("FILE_TO_READ_NOT_SPECIFIED"),
        WTEXT("FAILED_CREATFILE_DURING_WRITE"),
        WTEXT("FILE_TO_WRITE_NOT_SPECIFIED"),
        WTEXT("WRITEFILE_FAILED"),
        WTEXT("ATTEMPT_TO_INIT_ZPXML_AFTER_TERMINATION"),
        WTEXT("MULTIPLE_TERMINATION_OF_ZPXML"),
        WTEXT("XMLEXCEPTION_DURING_ZPXML_INITIALIZATION"),
        WTEXT("NULL_DOMDOC_OBJECT_RETURNED"),
        WTEXT("COM_INITIALIZATION_FAILURE"),
        WTEXT("PARSE_RESULTED_IN_EMPTY_DOM_DOCUMENT"),
        WTEXT("NO_CATEGORY_FOR_ZCAP_ATTRIBUTE"),
    };
    if (m_code < 0 || m_code >= int(sizeof kNames / sizeof kNames[0])) return CXString(WTEXT("<Unknown code!!!>"));
    return CXString(kNames[m_code]);
}

CXString ZpifParseException::GetExceptionTypeByNumericCode() const {
    return ZantoUtilities::formatString(WTEXT("001:%03d"), m_code);
}
