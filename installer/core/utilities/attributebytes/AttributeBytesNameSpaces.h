// AttributeBytesNameSpaces: attribute lists grouped into numbered name spaces (document
// properties, device properties, device capabilities), kept as an indexed list of list values.
// Serialised state: "ABNS", the packed driver version, then the indexed list's state.
#pragma once

#include "AttributeBytesIndexedList.h"
#include "DriverVersion.h"

class SETUPCORE_API AttributeBytesNameSpaces {
public:
    AttributeBytesNameSpaces();
    // ImportAttributeBytesNameSpacesState; the stored version goes to *version when given.
    AttributeBytesNameSpaces(const ByteBuffer& state, DriverVersion* version);
    AttributeBytesNameSpaces(const AttributeBytesNameSpaces& other);
    AttributeBytesNameSpaces& operator=(const AttributeBytesNameSpaces& other);
    ~AttributeBytesNameSpaces();

    bool IsEmpty() const;
    DWORD GetNumberOfNameSpaces() const;
    bool Exists(const AttributeBytesNameSpacesId& id) const;
    // ExceptionFeatureNotFound when absent.
    AttributeBytesRawList GetNameSpaceAttributes(const AttributeBytesNameSpacesId& id) const;
    // In ascending number order; ExceptionIndexOutOfBounds past the last.
    AttributeBytesRawList GetNameSpaceByIndex(unsigned index) const;
    void SetNameSpaceAttributes(const AttributeBytesNameSpacesId& id, AttributeBytesRawList list);
    void DeleteNameSpaceAttributes(const AttributeBytesNameSpacesId& id);
    // Written with gkoCurrentBuildDriverVersion.
    ByteBuffer GetAttributeBytesNameSpacesState() const;
    // Replaces the contents and returns the stored version: ExceptionNotEnoughBytesForDesiredDataType
    // for a state too short for the magic or the version, ExceptionMissingOrBadAttributeBytesFormat
    // for a bad magic.
    DriverVersion ImportAttributeBytesNameSpacesState(const ByteBuffer& state);
    void Dump(bool verbose) const;

private:
    static AttributeBytesRawList GetAttributeBytesRawList(const AttributeBytes& attribute);

    AttributeBytesIndexedList m_list;
};
