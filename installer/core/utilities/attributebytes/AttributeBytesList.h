// AttributeBytesList: the interface every list of attributes offers (the serialised raw list and
// the id-indexed list), walked through iterators of the list's own kind.
#pragma once

#include <memory>

#include "SetupCoreApi.h"

class AttributeBytes;

class SETUPCORE_API AttributeBytesListIterator {
public:
    virtual ~AttributeBytesListIterator();
};

class SETUPCORE_API AttributeBytesList {
public:
    AttributeBytesList();
    virtual ~AttributeBytesList();
    virtual bool IsEmpty() const = 0;
    virtual bool LengthIsExactlyOne() const = 0;
    // At the first attribute.
    virtual std::unique_ptr<AttributeBytesListIterator> GetIterator() const = 0;
    virtual bool IsValid(const AttributeBytesListIterator& iterator) const = 0;
    // A copy of the attribute at the iterator, which then moves on.
    virtual AttributeBytes GetNextAttributeBytes(AttributeBytesListIterator& iterator) const = 0;
    virtual void AddAttributeBytes(const AttributeBytes& attribute) = 0;
    virtual void DeleteAllAttributeBytes() = 0;
    virtual void Dump(bool verbose) const;

    // Empties this list and adds every attribute of the other in its order, by this list's rules.
    void ImportFromOtherList(const AttributeBytesList& other);

protected:
    AttributeBytesList(const AttributeBytesList& other);
    AttributeBytesList& operator=(const AttributeBytesList& other);
};
