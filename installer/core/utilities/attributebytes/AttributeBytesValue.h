// AttributeBytesValue: the value half of a setting in the attribute-bytes model: a type byte, a
// not-specified flag byte and a body; the classes of the ten value codes and their factory.
// Lengths are kept and encoded in thousandths of a millimetre.
#pragma once

#include <memory>

#include "AttributeBytesId.h"
#include "AttributeBytesRawList.h"
#include "Dimension.h"

class AttributeBytesListValue;

class SETUPCORE_API AttributeBytesValue {
public:
    enum AttributeBytesValueEnum : LONG {
        ABVTE_UNSPECIFIED = 1,
        ABVTE_OPTION = 2,
        ABVTE_INTEGER = 3,
        ABVTE_STRING = 4,
        ABVTE_BOOLEAN = 5,
        ABVTE_RANGE = 6,
        ABVTE_RANGEOFDIMENSION = 7,
        ABVTE_DIMENSION = 8,
        ABVTE_RESOLUTION = 9,
        ABVTE_DATABLOB = 10,
        ABVTE_LIST = 11,
    };

    virtual ~AttributeBytesValue();
    virtual AttributeBytesValueEnum GetAttributeBytesValueType() const = 0;
    virtual bool IsList() const;
    virtual std::unique_ptr<AttributeBytesValue> Clone() const = 0;
    // False for another type code, else the class's equality (the flag included).
    virtual bool IsEqual(const AttributeBytesValue& other) const;
    // The smaller type code first, else the class's order (the flag plays no part).
    virtual bool LessThan(const AttributeBytesValue& other) const;
    virtual CXString GetDumpDisplayString(bool verbose) const;
    virtual void Dump(bool verbose) const;

    bool IsSpecified() const;
    void SetIsSpecified(bool specified);
    // This value as a list; ExceptionAttributeValueTypeMismatch for any other class.
    AttributeBytesListValue& GetListValue();
    const AttributeBytesListValue& GetListValue() const;

    static CXString GetDebugDisplayString(AttributeBytesValueEnum type);
    CXString GetTypeDebugDisplayString() const;
    ByteBuffer GetTypeAndValueState() const;
    void GetTypeAndValueState(ByteBuffer& out) const;
    // Copies the encoded value into dest and returns its length; throws
    // ExceptionNotEnoughBytesForDesiredDataType, writing nothing, when capacity is smaller.
    unsigned GetTypeAndValueState(unsigned char* dest, unsigned capacity) const;
    // Decodes one value and moves past it: ExceptionNotEnoughBytesForDesiredDataType when the
    // bytes run out, ExceptionUnhandledSyntax for a bad type code,
    // ExceptionMissingOrBadAttributeBytesFormat for a bad nested list.
    static std::unique_ptr<AttributeBytesValue> WalkBufferToGetTypeAndCreateValue(const unsigned char*& cursor,
                                                                                 DWORD& remaining);

protected:
    explicit AttributeBytesValue(bool specified = true);
    AttributeBytesValue(const AttributeBytesValue& other);
    AttributeBytesValue& operator=(const AttributeBytesValue& other);
    bool operator==(const AttributeBytesValue& other) const;
    bool operator<(const AttributeBytesValue& other) const;
    virtual ByteBuffer GetValueState() const = 0;
    virtual void WalkBufferToSetValue(const unsigned char*& cursor, DWORD& remaining) = 0;
    // The class's order and member equality of two values of one type code.
    virtual bool LessThanSameType(const AttributeBytesValue& other) const = 0;
    virtual bool EqualsSameType(const AttributeBytesValue& other) const = 0;
    // The root text and the class's text after it.
    CXString FormatDumpDisplayString(bool verbose, const WCHAR* format, ...) const;

private:
    bool m_specified;
};

// Declares the members every concrete value class has.
#define ATTRIBUTE_BYTES_VALUE_MEMBERS(Class)                                           \
public:                                                                                \
    Class(const Class& other);                                                         \
    Class& operator=(const Class& other);                                              \
    ~Class() override;                                                                 \
    bool operator==(const Class& other) const;                                         \
    bool operator<(const Class& other) const;                                          \
    AttributeBytesValueEnum GetAttributeBytesValueType() const override;               \
    std::unique_ptr<AttributeBytesValue> Clone() const override;                       \
    CXString GetDumpDisplayString(bool verbose) const override;                        \
                                                                                       \
protected:                                                                             \
    ByteBuffer GetValueState() const override;                                         \
    void WalkBufferToSetValue(const unsigned char*& cursor, DWORD& remaining) override; \
    bool LessThanSameType(const AttributeBytesValue& other) const override;            \
    bool EqualsSameType(const AttributeBytesValue& other) const override;              \
                                                                                       \
public:

// The chosen option: a value id, a named value id or a feature id as the readers expect.
class SETUPCORE_API AttributeBytesOptionValue : public AttributeBytesValue {
    ATTRIBUTE_BYTES_VALUE_MEMBERS(AttributeBytesOptionValue)
    // The list item with index 0.
    AttributeBytesOptionValue();
    AttributeBytesOptionValue(std::unique_ptr<AttributeBytesId> id, bool specified = true);
    AttributeBytesOptionValue(const AttributeBytesId& id, bool specified = true);
    const AttributeBytesId& GetValue() const;
    AttributeBytesId& GetValue();
    void SetValue(std::unique_ptr<AttributeBytesId> id);
    void SetValue(const AttributeBytesId& id);
    // The identifier as that class; ExceptionAttributeValueTypeMismatch when it is another.
    const AttributeBytesValueId& GetValueIdValue() const;
    const AttributeBytesFeatureId& GetFeatureIdValue() const;

private:
    std::unique_ptr<AttributeBytesId> m_id;
};

class SETUPCORE_API AttributeBytesIntegerValue : public AttributeBytesValue {
    ATTRIBUTE_BYTES_VALUE_MEMBERS(AttributeBytesIntegerValue)
    AttributeBytesIntegerValue();
    AttributeBytesIntegerValue(const LONG& value, bool specified = true);
    LONG GetValue() const;
    void SetValue(const LONG& value);

private:
    LONG m_value;
};

class SETUPCORE_API AttributeBytesStringValue : public AttributeBytesValue {
    ATTRIBUTE_BYTES_VALUE_MEMBERS(AttributeBytesStringValue)
    AttributeBytesStringValue();
    AttributeBytesStringValue(const CXString& value, bool specified = true);
    CXString GetValue() const;
    void SetValue(const CXString& value);

private:
    CXString m_value;
};

class SETUPCORE_API AttributeBytesBooleanValue : public AttributeBytesValue {
    ATTRIBUTE_BYTES_VALUE_MEMBERS(AttributeBytesBooleanValue)
    AttributeBytesBooleanValue();
    AttributeBytesBooleanValue(const bool& value, bool specified = true);
    bool GetValue() const;
    void SetValue(const bool& value);

private:
    bool m_value;
};

class SETUPCORE_API AttributeBytesRangeValue : public AttributeBytesValue {
    ATTRIBUTE_BYTES_VALUE_MEMBERS(AttributeBytesRangeValue)
    AttributeBytesRangeValue();
    AttributeBytesRangeValue(const LONG& low, const LONG& high, bool specified = true);
    void GetValue(LONG& low, LONG& high) const;
    void SetValue(const LONG& low, const LONG& high);

private:
    LONG m_low;
    LONG m_high;
};

class SETUPCORE_API AttributeBytesRangeOfDimensionValue : public AttributeBytesValue {
    ATTRIBUTE_BYTES_VALUE_MEMBERS(AttributeBytesRangeOfDimensionValue)
    AttributeBytesRangeOfDimensionValue();
    AttributeBytesRangeOfDimensionValue(const Dimension& low, const Dimension& high, bool specified = true);
    void GetValue(Dimension& low, Dimension& high) const;
    void SetValue(const Dimension& low, const Dimension& high);

private:
    Dimension m_low;
    Dimension m_high;
};

class SETUPCORE_API AttributeBytesDimensionValue : public AttributeBytesValue {
    ATTRIBUTE_BYTES_VALUE_MEMBERS(AttributeBytesDimensionValue)
    AttributeBytesDimensionValue();
    AttributeBytesDimensionValue(const Dimension& value, bool specified = true);
    Dimension GetValue() const;
    void SetValue(const Dimension& value);

private:
    Dimension m_value;
};

class SETUPCORE_API AttributeBytesResolutionValue : public AttributeBytesValue {
    ATTRIBUTE_BYTES_VALUE_MEMBERS(AttributeBytesResolutionValue)
    AttributeBytesResolutionValue();
    AttributeBytesResolutionValue(const LONG& crossFeed, const LONG& feed, const short& units, bool specified = true);
    void GetValue(LONG& crossFeed, LONG& feed, short& units) const;
    void SetValue(const LONG& crossFeed, const LONG& feed, const short& units);

private:
    LONG m_crossFeed;
    LONG m_feed;
    short m_units;
};

class SETUPCORE_API AttributeBytesDataBlobValue : public AttributeBytesValue {
    ATTRIBUTE_BYTES_VALUE_MEMBERS(AttributeBytesDataBlobValue)
    AttributeBytesDataBlobValue();
    AttributeBytesDataBlobValue(const ByteBuffer& value, bool specified = true);
    ByteBuffer GetValue() const;
    void SetValue(const ByteBuffer& value);

private:
    ByteBuffer m_value;
};

// A nested list: a kind byte and a raw list. All lists of one kind are equivalent in order.
class SETUPCORE_API AttributeBytesListValue : public AttributeBytesValue {
    ATTRIBUTE_BYTES_VALUE_MEMBERS(AttributeBytesListValue)
    AttributeBytesListValue();
    AttributeBytesListValue(unsigned char kind, const AttributeBytesRawList& list);
    bool IsList() const override;
    AttributeBytesRawList GetValue() const;
    void SetValue(const AttributeBytesRawList& list);
    unsigned char GetKindOfList() const;
    void SetKindOfList(unsigned char kind);

private:
    unsigned char m_kind;
    AttributeBytesRawList m_list;
};

#undef ATTRIBUTE_BYTES_VALUE_MEMBERS

class SETUPCORE_API AttributeBytesValueFactory {
public:
    AttributeBytesValueFactory();
    ~AttributeBytesValueFactory();
    // A default, specified value of the class the code names; ExceptionUnhandledSyntax for a
    // code other than 2-11.
    std::unique_ptr<AttributeBytesValue> CreateAttributeBytesValue(AttributeBytesValue::AttributeBytesValueEnum type) const;
};
