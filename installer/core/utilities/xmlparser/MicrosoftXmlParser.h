// MicrosoftXmlParser: the installer's XML parser over the platform's DOM document. Parse
// failures become ZpifParseException with the parse codes: 1 a failure while parsing, 2 a
// document not well formed (or not valid when validating), 3 a failure while serialising, 24
// COM not available on the thread.
#pragma once

#include <comdef.h>

#include "MicrosoftDom.h"

// COM use on the constructing thread for the object's lifetime.
class SETUPCORE_API MicrosoftComLibrary {
public:
    MicrosoftComLibrary();
    ~MicrosoftComLibrary();
    MicrosoftComLibrary(const MicrosoftComLibrary&) = delete;
    MicrosoftComLibrary& operator=(const MicrosoftComLibrary&) = delete;

private:
    bool m_initialised;
};

class SETUPCORE_API MicrosoftXmlParser : public ZantoXmlParser {
public:
    MicrosoftXmlParser(const CXString& systemId, bool validateOnParse);
    ~MicrosoftXmlParser() override;
    // False when the file cannot be opened for reading; the file's read errors pass unchanged.
    bool parse(const CXString& path) override;
    void parse(unsigned char* const buffer, DWORD length) override;
    void convertToXmlStream(XmlOutputCallback& output) override;
    std::unique_ptr<XmlDomDocument> getDocument() override;
    static CXString formatCOMExceptionDisplayString(_com_error& error);

private:
    void load(unsigned char* const buffer, DWORD length);
    void serialise(XmlOutputCallback& output);

    MicrosoftComLibrary m_com;
    MicrosoftDomDocument m_document;
};
