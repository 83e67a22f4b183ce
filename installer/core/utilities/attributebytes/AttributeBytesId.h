// AttributeBytesId: the identifier half of a setting in the attribute-bytes model, encoded as a
// type byte and a body; the classes of the nine codes and the factory that makes one by code.
#pragma once

#include <memory>

#include "ByteBuffer.h"

class SETUPCORE_API AttributeBytesId {
public:
    enum AttributeBytesIdEnum : LONG {
        ABIDE_UNSPECIFIED = 1,
        ABIDE_FEATURE = 2,
        ABIDE_NEWFEATURE = 3,
        ABIDE_VALUE = 4,
        ABIDE_NEWVALUE = 5,
        ABIDE_LISTOFVALUESITEM = 6,
        ABIDE_CAPABILITY = 7,
        ABIDE_NEWCAPABILITY = 8,
        ABIDE_NAMESPACE = 9,
    };

    virtual ~AttributeBytesId();
    virtual AttributeBytesIdEnum GetAttributeBytesIdType() const = 0;
    virtual std::unique_ptr<AttributeBytesId> Clone() const = 0;
    // False for another type code, else the class's own equality.
    virtual bool IsEqual(const AttributeBytesId& other) const;
    // The smaller type code first, else the class's own order.
    virtual bool LessThan(const AttributeBytesId& other) const;
    virtual CXString GetDumpDisplayString(bool verbose) const;
    virtual void Dump(bool verbose) const;

    // "UNKNOWN!" outside 1-9.
    static CXString GetDebugDisplayString(AttributeBytesIdEnum type);
    CXString GetTypeDebugDisplayString() const;
    ByteBuffer GetTypeAndIdentifierState() const;
    void GetTypeAndIdentifierState(ByteBuffer& out) const;
    // Copies the encoded identifier into dest and returns its length; throws
    // ExceptionNotEnoughBytesForDesiredDataType, writing nothing, when capacity is smaller.
    unsigned GetTypeAndIdentifierState(unsigned char* dest, unsigned capacity) const;
    // Decodes one identifier and moves past it. ExceptionNotEnoughBytesForDesiredDataType when
    // the bytes run out, ExceptionUnhandledSyntax for a type code other than 2-9.
    static std::unique_ptr<AttributeBytesId> WalkBufferToGetTypeAndCreateIdentifier(const unsigned char*& cursor,
                                                                                   DWORD& remaining);

protected:
    AttributeBytesId();
    AttributeBytesId(const AttributeBytesId& other);
    AttributeBytesId& operator=(const AttributeBytesId& other);
    bool operator==(const AttributeBytesId& other) const;
    bool operator<(const AttributeBytesId& other) const;
    virtual ByteBuffer GetIdentifierState() const = 0;
    virtual void WalkBufferToSetIdentifier(const unsigned char*& cursor, DWORD& remaining) = 0;
    // The order of two identifiers of one type code; the caller has compared the codes.
    virtual bool LessThanSameType(const AttributeBytesId& other) const = 0;
    virtual bool EqualsSameType(const AttributeBytesId& other) const = 0;
};

// The four identifiers that are one signed 32-bit number, ordered by it.
class SETUPCORE_API AttributeBytesNumberId : public AttributeBytesId {
public:
    bool operator==(const AttributeBytesNumberId& other) const;
    bool operator<(const AttributeBytesNumberId& other) const;

protected:
    explicit AttributeBytesNumberId(const LONG& number);
    AttributeBytesNumberId(const AttributeBytesNumberId& other);
    AttributeBytesNumberId& operator=(const AttributeBytesNumberId& other);
    ByteBuffer GetIdentifierState() const override;
    void WalkBufferToSetIdentifier(const unsigned char*& cursor, DWORD& remaining) override;
    bool LessThanSameType(const AttributeBytesId& other) const override;
    bool EqualsSameType(const AttributeBytesId& other) const override;
    // The root text filled into format with the number (given twice for "%ld (0x%lx)").
    CXString FormatDumpDisplayString(const WCHAR* format, bool verbose) const;

    LONG m_number;
};

// Declares a numbered identifier class: its constructors, type, clone, debug text and the
// accessors of its number under the class's own names.
#define ATTRIBUTE_BYTES_NUMBER_ID_CLASS(Class, Getter, Setter)                  \
    class SETUPCORE_API Class : public AttributeBytesNumberId {                  \
    public:                                                                     \
        Class();                                                                \
        explicit Class(const LONG& number);                                     \
        Class(const Class& other);                                              \
        Class& operator=(const Class& other);                                   \
        AttributeBytesIdEnum GetAttributeBytesIdType() const override;          \
        std::unique_ptr<AttributeBytesId> Clone() const override;               \
        CXString GetDumpDisplayString(bool verbose) const override;             \
        LONG Getter() const;                                                    \
        void Setter(const LONG& number);                                        \
    };

ATTRIBUTE_BYTES_NUMBER_ID_CLASS(AttributeBytesFeatureId, GetFeatureId, SetFeatureId)
ATTRIBUTE_BYTES_NUMBER_ID_CLASS(AttributeBytesValueId, GetValueId, SetValueId)
// Names the n-th item of a collection.
ATTRIBUTE_BYTES_NUMBER_ID_CLASS(AttributeBytesListOfValuesItemId, GetIndexValue, SetIndexValue)
ATTRIBUTE_BYTES_NUMBER_ID_CLASS(AttributeBytesNameSpacesId, GetNameSpaceId, SetNameSpaceId)
#undef ATTRIBUTE_BYTES_NUMBER_ID_CLASS

// The two identifiers that are one name, ordered case-sensitively.
class SETUPCORE_API AttributeBytesNameId : public AttributeBytesId {
public:
    bool operator==(const AttributeBytesNameId& other) const;
    bool operator<(const AttributeBytesNameId& other) const;
    CXString GetDumpDisplayString(bool verbose) const override;

protected:
    explicit AttributeBytesNameId(const CXString& name);
    AttributeBytesNameId(const AttributeBytesNameId& other);
    AttributeBytesNameId& operator=(const AttributeBytesNameId& other);
    ByteBuffer GetIdentifierState() const override;
    void WalkBufferToSetIdentifier(const unsigned char*& cursor, DWORD& remaining) override;
    bool LessThanSameType(const AttributeBytesId& other) const override;
    bool EqualsSameType(const AttributeBytesId& other) const override;

    CXString m_name;
};

// Declares a named identifier class with the accessors of its name under the class's own names.
#define ATTRIBUTE_BYTES_NAME_ID_CLASS(Class, Getter, Setter)                    \
    class SETUPCORE_API Class : public AttributeBytesNameId {                   \
    public:                                                                     \
        Class();                                                                \
        explicit Class(const CXString& name);                                   \
        Class(const Class& other);                                              \
        Class& operator=(const Class& other);                                   \
        AttributeBytesIdEnum GetAttributeBytesIdType() const override;          \
        std::unique_ptr<AttributeBytesId> Clone() const override;               \
        CXString Getter() const;                                                \
        void Setter(const CXString& name);                                      \
    };

// A feature that has no number.
ATTRIBUTE_BYTES_NAME_ID_CLASS(AttributeBytesNewFeatureId, GetNewFeatureId, SetNewFeatureId)
// A value that has no number.
ATTRIBUTE_BYTES_NAME_ID_CLASS(AttributeBytesNewValueId, GetNewValueId, SetNewValueId)
#undef ATTRIBUTE_BYTES_NAME_ID_CLASS

// Declares a capability identifier class: a feature (a number or a name) first, then the
// capability type, ordered in that order.
#define ATTRIBUTE_BYTES_CAPABILITY_ID_CLASS(Class, FeatureType, Getter, Setter)                  \
    class SETUPCORE_API Class : public AttributeBytesId {                                        \
    public:                                                                                      \
        Class();                                                                                 \
        Class(const FeatureType& feature, const short& capabilityType);                          \
        Class(const Class& other);                                                               \
        Class& operator=(const Class& other);                                                    \
        bool operator==(const Class& other) const;                                               \
        bool operator<(const Class& other) const;                                                \
        AttributeBytesIdEnum GetAttributeBytesIdType() const override;                           \
        std::unique_ptr<AttributeBytesId> Clone() const override;                                \
        CXString GetDumpDisplayString(bool verbose) const override;                              \
        FeatureType Getter() const;                                                              \
        void Setter(const FeatureType& feature);                                                 \
        short GetCapabilityTypeEnum() const;                                                     \
        void SetCapabilityTypeEnum(const short& capabilityType);                                 \
                                                                                                 \
    protected:                                                                                   \
        ByteBuffer GetIdentifierState() const override;                                          \
        void WalkBufferToSetIdentifier(const unsigned char*& cursor, DWORD& remaining) override; \
        bool LessThanSameType(const AttributeBytesId& other) const override;                     \
        bool EqualsSameType(const AttributeBytesId& other) const override;                       \
                                                                                                 \
    private:                                                                                     \
        FeatureType m_feature;                                                                   \
        short m_capabilityType;                                                                  \
    };

// A capability of a numbered feature.
ATTRIBUTE_BYTES_CAPABILITY_ID_CLASS(AttributeBytesCapabilityId, LONG, GetFeatureId, SetFeatureId)
// A capability of a named feature.
ATTRIBUTE_BYTES_CAPABILITY_ID_CLASS(AttributeBytesNewCapabilityId, CXString, GetNewFeatureId, SetNewFeatureId)
#undef ATTRIBUTE_BYTES_CAPABILITY_ID_CLASS

class SETUPCORE_API AttributeBytesIdFactory {
public:
    AttributeBytesIdFactory();
    ~AttributeBytesIdFactory();
    // A default identifier of the class the code names; ExceptionUnhandledSyntax for a code
    // other than 2-9.
    std::unique_ptr<AttributeBytesId> CreateAttributeBytesId(AttributeBytesId::AttributeBytesIdEnum type) const;
};
