// ZantoException: the root of the installer library's typed errors. Each concrete class carries
// a code NNN:NNN that users see with the line of the throw, and every object describes where it
// was thrown and why.
#pragma once

#include <exception>

#include "CXString.h"

class SETUPCORE_API ZantoException : public std::exception {
public:
    ZantoException(const CXString& message, const CXString& file, int line, const CXString& function);
    ~ZantoException() override;

    const char* what() const noexcept override;
    virtual void Dump() const;
    virtual CXString GetExceptionTypeByNumericCode() const = 0;

    CXString GetExceptionMesage() const;
    CXString GetExceptionLocationFileName() const;
    unsigned GetExceptionLocationLineNumber() const;
    CXString GetExceptionLocationFunctionName() const;
    // The dynamic class's name as the run-time type information spells it.
    CXString GetExceptionType() const;
    // The type code, a colon and the four-digit line ("024:004:0532").
    CXString GetExceptionIdentifierForUserDisplay() const;
    // That of a ZantoException, "000:000:000" for any other exception.
    static CXString GetExceptionIdentifierForUserDisplay(const std::exception& e);
    static bool IsZantoException(const std::exception& e);
    static CXString GetExceptionDescription(const std::exception& e);
    // Whether a thrower should break into the debugger first: never here.
    static bool AllowForExceptionDebug(const CXString& typeName, const CXString& text, const CXString& file, int line,
                                       const CXString& function, unsigned long categories);
    static bool ProcessFailedAssertion(const CXString& expression, const CXString& text, const CXString& file,
                                       const CXString& module, int line, const CXString& function,
                                       unsigned long categories);

protected:
    // Copies the four values; the what-text is made again on demand.
    ZantoException(const ZantoException& other);
    static CXString GetLocationAndMessageDescription(const CXString& message, const CXString& file, int line,
                                                     const CXString& function);

private:
    ZantoException& operator=(const ZantoException&) = delete;

    CXString m_file;
    int m_line;
    CXString m_function;
    CXString m_message;
    mutable char* m_whatText;
};

// A class of the tree that adds nothing but its code.
#define ZANTO_DECLARE_EXCEPTION(Class, Base)                                                             \
    class SETUPCORE_API Class : public Base {                                                            \
    public:                                                                                              \
        Class(const CXString& message, const CXString& file, int line, const CXString& function);        \
        Class(const Class& other);                                                                       \
        CXString GetExceptionTypeByNumericCode() const override;                                         \
    };

// Every class of the tree with its code and base, in the order of the codes.
#define ZANTO_EXCEPTION_LIST(X)                                                                     \
    X(ExceptionRegistryRequest, ZantoException, "001:000")                                         \
    X(ExceptionIndexOutOfBounds, ZantoException, "002:000")                                        \
    X(ExceptionNotEnoughBytesForDesiredDataType, ZantoException, "003:000")                        \
    X(ExceptionNodeAccessOutOfBounds, ZantoException, "004:000")                                   \
    X(ExceptionTabCreationFailure, ZantoException, "005:000")                                      \
    X(ExceptionOperatingSystemFailure, ZantoException, "006:000")                                  \
    X(ExceptionSpoolerFailure, ZantoException, "007:000")                                          \
    X(ExceptionPrintJobFailure, ZantoException, "008:000")                                         \
    X(ExceptionProcessSpawnFailure, ZantoException, "009:000")                                     \
    X(ExceptionProcessWaitFailure, ZantoException, "010:000")                                      \
    X(ExceptionProcessFailure, ZantoException, "011:000")                                          \
    X(ExceptionPrintDriverFailure, ZantoException, "012:000")                                      \
    X(ExceptionPrinterFailure, ZantoException, "013:000")                                          \
    X(ExceptionUserFailure, ZantoException, "014:000")                                             \
    X(ExceptionApplicationFailure, ZantoException, "015:000")                                      \
    X(ExceptionUnknownKeyRequest, ZantoException, "016:000")                                       \
    X(ExceptionDuplicateDictionaryIndexEntry, ZantoException, "017:000")                           \
    X(ExceptionDelayLoadDllLoadFailure, ZantoException, "018:000")                                 \
    X(ExceptionFeatureNotFound, ZantoException, "019:000")                                         \
    X(ExceptionFeatureIsOfADifferentType, ZantoException, "020:000")                               \
    X(ExceptionWatermarkFailure, ZantoException, "021:000")                                        \
    X(ExceptionIteratorOutOfBounds, ZantoException, "022:000")                                     \
    X(ExceptionInvalidHandle, ZantoException, "023:000")                                           \
    X(ExceptionCommunicationsFailure, ZantoException, "024:000")                                   \
    X(ExceptionAutoDiscovery, ExceptionCommunicationsFailure, "024:001")                           \
    X(ExceptionBEACON, ExceptionCommunicationsFailure, "024:002")                                  \
    X(ExceptionDLP, ExceptionCommunicationsFailure, "024:003")                                     \
    X(ExceptionHTTP, ExceptionCommunicationsFailure, "024:004")                                    \
    X(ExceptionIPP, ExceptionCommunicationsFailure, "024:005")                                     \
    X(ExceptionNETBIOS, ExceptionCommunicationsFailure, "024:006")                                 \
    X(ExceptionSNMP, ExceptionCommunicationsFailure, "024:007")                                    \
    X(ExceptionSOCKET, ExceptionCommunicationsFailure, "024:008")                                  \
    X(ExceptionUSB, ExceptionCommunicationsFailure, "024:009")                                     \
    X(ExceptionWSD, ExceptionCommunicationsFailure, "024:010")                                     \
    X(ExceptionAttributeValueTypeMismatch, ZantoException, "025:000")                              \
    X(ExceptionUnhandledSyntax, ZantoException, "026:000")                                         \
    X(ExceptionInappropriateAttributeId, ZantoException, "027:000")                                \
    X(ExceptionDuplicateAttributeId, ZantoException, "028:000")                                    \
    X(ExceptionInvalidAttributeOperationParamter, ZantoException, "029:000")                       \
    X(ExceptionInvalidArgumentNullPointer, ZantoException, "030:000")                              \
    X(ExceptionMissingOrBadPersistentAttributesFormat, ZantoException, "031:000")                  \
    X(ExceptionIncompatibleCompressionFormat, ZantoException, "032:000")                           \
    X(ExceptionMissingOrBadCompressedBufferFooter, ZantoException, "033:000")                      \
    X(ExceptionCompression, ZantoException, "034:000")                                             \
    X(ExceptionFileOperationCompression, ZantoException, "035:000")                                \
    X(ExceptionCabinetLibraryConstructionFailure, ZantoException, "036:000")                       \
    X(ExceptionMissingOrBadAttributeBytesFormat, ZantoException, "037:000")                        \
    X(ExceptionCpsuiOptitemNotFound, ZantoException, "038:000")                                    \
    X(ExceptionCpsuiDrvUpdateUISettingFailed, ZantoException, "039:000")                           \
    X(ExceptionMicrosoftFeatureNotFound, ZantoException, "040:000")                                \
    X(ExceptionMicrosoftDevmodeValueMappingFailed, ZantoException, "041:000")                      \
    X(ExceptionMicrosoftPrivateDevmodeNotSafeForReverseEngineering, ZantoException, "042:000")     \
    X(ExceptionMicrosoftPrivateDevmodeOffsetOutOfBounds, ZantoException, "043:000")                \
    X(ExceptionIPrintCoreHelperReadFailure, ZantoException, "044:000")                             \
    X(ExceptionIPrintCoreHelperWriteFailure, ZantoException, "045:000")                            \
    X(ExceptionIPrintCoreHelperEnumerationFailure, ZantoException, "046:000")                      \
    X(ExceptionInvalidPaperSizeData, ZantoException, "047:000")                                    \
    X(ExceptionAccessPriorToInitialization, ZantoException, "048:000")                             \
    X(ExceptionMicrosoftBugInVistaPreRelease, ZantoException, "049:000")                           \
    X(ExceptionFailedLockResource, ZantoException, "050:000")                                      \
    X(ExceptionUnsupportedFeatureRequest, ZantoException, "051:000")                               \
    X(ExceptionDataCacheFailure, ZantoException, "052:000")                                        \
    X(ExceptionOemDataNotFoundInDevmode, ZantoException, "053:000")                                \
    X(ExceptionDataEncrypterFailure, ZantoException, "054:000")                                    \
    X(ExceptionAutoPtrNull, ZantoException, "055:000")                                             \
    X(ExceptionClientJobDataFailure, ZantoException, "056:000")                                    \
    X(ExceptionInvalidFormName, ZantoException, "057:000")                                         \
    X(ExceptionNotAZtoCustomSize, ZantoException, "058:000")                                       \
    X(ExceptionCustomSizeByTheSameNameExists, ZantoException, "059:000")                           \
    X(ExceptionFromGreaterThanToRange, ZantoException, "060:000")                                  \
    X(ExceptionInvalidPrinterHandle, ZantoException, "061:000")                                    \
    X(ExceptionPagesFormat, ZantoException, "062:000")                                             \
    X(ExceptionPageNumberTooLarge, ZantoException, "063:000")                                      \
    X(ExceptionPageNumberTooSmall, ZantoException, "064:000")                                      \
    X(ExceptionCreateFileForReading, ExceptionFile, "065:001")                                     \
    X(ExceptionCreateFileForWriting, ExceptionFile, "065:002")                                     \
    X(ExceptionReadFile, ExceptionFile, "065:003")                                                 \
    X(ExceptionWriteFile, ExceptionFile, "065:004")                                                \
    X(ExceptionGroupMembershipFailure, ZantoException, "066:000")                                  \
    X(ExceptionMapInfModelNameToIniModelIdStringFailure, ZantoException, "067:000")                \
    X(ExceptionPrinterModelIdQueriedBeforeInitialized, ZantoException, "068:000")                  \
    X(ExceptionRecursionDetectedInDevmodeHandler, ZantoException, "069:000")                       \
    X(ExceptionMaximumSpecialPageItemsExceeded, ZantoException, "070:000")                         \
    X(ExceptionOutOfMemory, ZantoException, "071:000")

// The file family's abstract base: its four classes carry the codes.
class SETUPCORE_API ExceptionFile : public ZantoException {
public:
    ExceptionFile(const CXString& message, const CXString& file, int line, const CXString& function);
    ExceptionFile(const ExceptionFile& other);
    CXString GetExceptionTypeByNumericCode() const override = 0;
};

// The concrete classes need their bases first; the list keeps every base before its subclasses.
#define ZANTO_DECLARE_FROM_LIST(Class, Base, Code) ZANTO_DECLARE_EXCEPTION(Class, Base)
ZANTO_EXCEPTION_LIST(ZANTO_DECLARE_FROM_LIST)
#undef ZANTO_DECLARE_FROM_LIST

// A failure of the XML parser, with its parse code: its type code is "001:" and the code.
class SETUPCORE_API ZpifParseException : public ZantoException {
public:
    ZpifParseException(const CXString& message, const CXString& file, int line, const CXString& function, short code);
    ZpifParseException(const ZpifParseException& other);
    int GetCode() const;
    // The code's name, "<Unknown code!!!>" outside the list.
    CXString GetCodeString() const;
    CXString GetExceptionTypeByNumericCode() const override;

private:
    int m_code;
};

// A thrower's source file as the tree names it: the compiler gives the path of its command line,
// which may lead with the build folder's "./" and "../".
inline const char* ZantoOriginFile(const char* file) {
    for (;;) {
        if (file[0] == '.' && (file[1] == '/' || file[1] == '\\')) {
            file += 2;
        } else if (file[0] == '.' && file[1] == '.' && (file[2] == '/' || file[2] == '\\')) {
            file += 3;
        } else {
            return file;
        }
    }
}

// The throw sequence every thrower follows: the debug hook with "*Throwing* <class>: <message>",
// then the exception thrown by value with the place of the throw.
template <class E, class... Extra>
[[noreturn]] void ZantoThrow(const char* className, const CXString& message, const char* origin, int line,
                             const char* function, Extra... extra) {
    const char* file = ZantoOriginFile(origin);
    const CXString name(className);
    const CXString text = CXString(WTEXT("*Throwing* ")) + name + WTEXT(": ") + message;
    if (ZantoException::AllowForExceptionDebug(name, text, CXString(file), line, CXString(function), 0)) {
        // A debugger would be offered the throw here; the hook never asks for it.
    }
    throw E(message, CXString(file), line, CXString(function), extra...);
}

#define ZANTO_THROW(Class, function, message) ZantoThrow<Class>(#Class, (message), __FILE__, __LINE__, (function))
