// AttributeBytesIndexedList: attributes keyed by identifier, at most one per identifier, in
// identifier order, for lookup, replacement and typed reading. Copies share the stored
// attributes: a change in place shows in every copy, an addition or deletion only in its own.
// Serialised state: "ABIL", then the state of a raw list of the attributes in order.
#pragma once

#include <map>

#include "AttributeBytes.h"
#include "AttributeBytesRawList.h"
#include "DataModelIds.h"
#include "SharedPtr.h"

struct AttributeBytesIdCompare {
    bool operator()(const AttributeBytesId& a, const AttributeBytesId& b) const { return a.LessThan(b); }
};

class SETUPCORE_API AttributeBytesIndexedListIterator : public AttributeBytesListIterator {
public:
    using Key = SharedPtr<AttributeBytesId, AttributeBytesIdCompare>;
    using Element = SharedPtr<AttributeBytes>;
    using Map = std::map<Key, Element>;
    ~AttributeBytesIndexedListIterator() override;

protected:
    explicit AttributeBytesIndexedListIterator(Map::const_iterator position);

private:
    friend class AttributeBytesIndexedList;
    Map::const_iterator m_position;
};

class SETUPCORE_API AttributeBytesIndexedList : public AttributeBytesList {
public:
    AttributeBytesIndexedList();
    // ImportAttributeBytesIndexedListState of the state.
    explicit AttributeBytesIndexedList(const ByteBuffer& state);
    AttributeBytesIndexedList(const AttributeBytesIndexedList& other);
    AttributeBytesIndexedList& operator=(const AttributeBytesIndexedList& other);
    ~AttributeBytesIndexedList() override;

    ByteBuffer GetAttributeBytesIndexedListState() const;
    // Empties the list and adds the stored attributes in order: ExceptionMissingOrBadAttributeBytesFormat
    // for a bad magic, ExceptionDuplicateAttributeId at a second equal identifier (the attributes
    // before it stay).
    void ImportAttributeBytesIndexedListState(const ByteBuffer& state);

    bool IsEmpty() const override;
    bool LengthIsExactlyOne() const override;
    DWORD GetNumberOfAttributeBytes() const;
    std::unique_ptr<AttributeBytesListIterator> GetIterator() const override;
    bool IsValid(const AttributeBytesListIterator& iterator) const override;
    AttributeBytes GetNextAttributeBytes(AttributeBytesListIterator& iterator) const override;
    void Increment(AttributeBytesListIterator& iterator) const;
    void AddAttributeBytes(const AttributeBytes& attribute) override;
    void DeleteAllAttributeBytes() override;

    // Null when absent.
    const AttributeBytes* GetAttributeBytesPtr(const AttributeBytesId& id) const;
    AttributeBytes* GetAttributeBytesPtr(const AttributeBytesId& id);
    // ExceptionFeatureNotFound when absent.
    const AttributeBytes& GetAttributeBytesRef(const AttributeBytesId& id) const;
    AttributeBytes& GetAttributeBytesRef(const AttributeBytesId& id);
    // ExceptionIndexOutOfBounds at the end.
    const AttributeBytes& GetAttributeBytesRef(const AttributeBytesListIterator& iterator) const;
    AttributeBytes& GetAttributeBytesRef(const AttributeBytesListIterator& iterator);
    // Stores a copy; ExceptionDuplicateAttributeId, storing nothing, when the identifier is present.
    AttributeBytes& AddAttributeBytesAndGetRef(const AttributeBytes& attribute);
    // Replaces the value of the attribute with this identifier, or adds one.
    void SetAttributeBytes(const AttributeBytesId& id, const AttributeBytesValue& value);
    void DeleteAttributesBytes(const AttributeBytesId& id);

    // When the attribute is a specified list: target filled from it, true; else false and the
    // target untouched.
    bool GetCollection(const AttributeBytesId& id, AttributeBytesIndexedList& target) const;
    bool GetCollectionByIndex(unsigned long index, AttributeBytesIndexedList& target) const;

    // Typed reads: a stored value of another type throws ExceptionAttributeValueTypeMismatch; the
    // found flag is true only for a present, specified value.
    DataModelIds::tagValueEnum GetOptionValue(const AttributeBytesId& id, bool* found = nullptr) const;
    DataModelIds::tagValueEnum GetOptionValueByIndex(unsigned long index, bool* found = nullptr) const;
    // The value id, or kNamedValue with the name stored in newValueName.
    DataModelIds::tagValueEnum GetOptionValueOrNewId(const AttributeBytesFeatureId& id, CXString& newValueName,
                                                     bool* found = nullptr) const;
    CXString GetNewOptionValueId(const AttributeBytesFeatureId& id, bool* found = nullptr) const;
    CXString GetStringValue(const AttributeBytesFeatureId& id, bool* found = nullptr) const;
    LONG GetIntegerValue(const AttributeBytesFeatureId& id, bool* found = nullptr) const;
    bool GetBooleanValue(const AttributeBytesFeatureId& id, bool* found = nullptr) const;
    Dimension GetDimensionValue(const AttributeBytesFeatureId& id, bool* found = nullptr) const;
    ByteBuffer GetDataBlobValue(const AttributeBytesFeatureId& id, bool* found = nullptr) const;
    // The lengths of features 172 and 173 of the feature's collection; both untouched when it has
    // none.
    void GetPaperSizeValues(const AttributeBytesFeatureId& id, Dimension& first, Dimension& second,
                            bool* found = nullptr) const;

private:
    using Map = AttributeBytesIndexedListIterator::Map;
    Map::const_iterator FindAttributeBytes(const AttributeBytesId& id) const;
    Map::iterator FindAttributeBytes(const AttributeBytesId& id);
    const AttributeBytesIndexedListIterator& GetIndexedListIterator(const AttributeBytesListIterator& iterator) const;
    AttributeBytesIndexedListIterator& GetIndexedListIterator(AttributeBytesListIterator& iterator) const;
    // The stored value when it has the expected type, null when absent; the flag as the typed
    // reads give it.
    const AttributeBytesValue* GetAttributeBytesValue(const AttributeBytesId& id,
                                                      AttributeBytesValue::AttributeBytesValueEnum expected,
                                                      bool* found) const;

    Map m_map;
};

// The typed reads of an indexed list under reader names, for a class that holds one.
class SETUPCORE_API AttributeBytesReader {
public:
    virtual ~AttributeBytesReader();
    virtual const AttributeBytesIndexedList& GetAttributeBytesListToRead() const = 0;

    bool IsAttributeBytesListEmpty() const;
    bool IsSpecifiedInAttributeBytes(const AttributeBytesFeatureId& id) const;
    // ABVTE_UNSPECIFIED when absent.
    AttributeBytesValue::AttributeBytesValueEnum GetValueTypeFromAttributeBytes(const AttributeBytesFeatureId& id) const;
    DataModelIds::tagValueEnum GetOptionValueFromAttributeBytes(const AttributeBytesFeatureId& id,
                                                                bool* found = nullptr) const;
    CXString GetNewValueIdFromAttributeBytes(const AttributeBytesFeatureId& id, bool* found = nullptr) const;
    CXString GetStringValueFromAttributeBytes(const AttributeBytesFeatureId& id, bool* found = nullptr) const;
    LONG GetIntegerValueFromAttributeBytes(const AttributeBytesFeatureId& id, bool* found = nullptr) const;
    bool GetBooleanValueFromAttributeBytes(const AttributeBytesFeatureId& id, bool* found = nullptr) const;
    void GetPaperSizesFromAttributeBytes(const AttributeBytesFeatureId& id, Dimension& first, Dimension& second,
                                         bool* found = nullptr) const;
    bool GetCollectionFromAttributeBytes(const AttributeBytesId& id, AttributeBytesIndexedList& target) const;
    bool GetCollectionFromAttributeBytesByIndex(unsigned long index, AttributeBytesIndexedList& target) const;

protected:
    AttributeBytesReader();
    AttributeBytesReader(const AttributeBytesReader& other);
};
