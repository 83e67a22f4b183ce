// AttributeBytesId: the identifier classes' encoding, order and debug texts, and the factory.
#include "AttributeBytesId.h"

#include <cstring>

#include "ZantoException.h"

namespace {

const WCHAR* const kIdDisplayTexts[] = {
    WTEXT("ABIDE_UNSPECIFIED"),      WTEXT("ABIDE_FEATURE"),    WTEXT("ABIDE_NEWFEATURE"),
    WTEXT("ABIDE_VALUE"),            WTEXT("ABIDE_NEWVALUE"),   WTEXT("ABIDE_LISTOFVALUESITEM"),
    WTEXT("ABIDE_CAPABILITY"),       WTEXT("ABIDE_NEWCAPABILITY"), WTEXT("ABIDE_NAMESPACE"),
};

CXString format(const WCHAR* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    CXString text;
    text.FormatV(pattern, args);
    va_end(args);
    return text;
}

const WCHAR* chars(const CXString& text) { return text; }

}  // namespace

// Root.

AttributeBytesId::AttributeBytesId() = default;
AttributeBytesId::AttributeBytesId(const AttributeBytesId&) = default;
AttributeBytesId& AttributeBytesId::operator=(const AttributeBytesId&) = default;
AttributeBytesId::~AttributeBytesId() = default;

bool AttributeBytesId::operator==(const AttributeBytesId& other) const {
    return GetAttributeBytesIdType() == other.GetAttributeBytesIdType();
}
bool AttributeBytesId::operator<(const AttributeBytesId& other) const {
    return GetAttributeBytesIdType() < other.GetAttributeBytesIdType();
}
bool AttributeBytesId::IsEqual(const AttributeBytesId& other) const {
    return *this == other && EqualsSameType(other);
}
bool AttributeBytesId::LessThan(const AttributeBytesId& other) const {
    if (!(*this == other)) return *this < other;
    return LessThanSameType(other);
}

CXString AttributeBytesId::GetDebugDisplayString(AttributeBytesIdEnum type) {
    if (type < ABIDE_UNSPECIFIED || type > ABIDE_NAMESPACE) return CXString(WTEXT("UNKNOWN!"));
    return CXString(kIdDisplayTexts[type - ABIDE_UNSPECIFIED]);
}
CXString AttributeBytesId::GetTypeDebugDisplayString() const { return GetDebugDisplayString(GetAttributeBytesIdType()); }
CXString AttributeBytesId::GetDumpDisplayString(bool) const {
    return format(WTEXT("%s AttributeBytes Id"), chars(GetTypeDebugDisplayString()));
}
void AttributeBytesId::Dump(bool) const {}

ByteBuffer AttributeBytesId::GetTypeAndIdentifierState() const {
    ByteBuffer state = ByteBuffer::createFromByteValue(static_cast<unsigned char>(GetAttributeBytesIdType()));
    state.append(GetIdentifierState());
    return state;
}
void AttributeBytesId::GetTypeAndIdentifierState(ByteBuffer& out) const { out = GetTypeAndIdentifierState(); }
unsigned AttributeBytesId::GetTypeAndIdentifierState(unsigned char* dest, unsigned capacity) const {
    const ByteBuffer state = GetTypeAndIdentifierState();
    if (capacity < state.size())
        ZANTO_THROW(ExceptionNotEnoughBytesForDesiredDataType, "AttributeBytesId::GetTypeAndIdentifierState",
                    CXString());
    if (!state.empty()) std::memcpy(dest, state.data(), state.size());
    return unsigned(state.size());
}

std::unique_ptr<AttributeBytesId> AttributeBytesId::WalkBufferToGetTypeAndCreateIdentifier(
    const unsigned char*& cursor, DWORD& remaining) {
    const unsigned char type = ByteBuffer::WalkBufferToGetByte(cursor, remaining);
    std::unique_ptr<AttributeBytesId> id = AttributeBytesIdFactory().CreateAttributeBytesId(AttributeBytesIdEnum(type));
    id->WalkBufferToSetIdentifier(cursor, remaining);
    return id;
}

// Numbered identifiers.

AttributeBytesNumberId::AttributeBytesNumberId(const LONG& number) : m_number(number) {}
AttributeBytesNumberId::AttributeBytesNumberId(const AttributeBytesNumberId&) = default;
AttributeBytesNumberId& AttributeBytesNumberId::operator=(const AttributeBytesNumberId&) = default;
bool AttributeBytesNumberId::operator==(const AttributeBytesNumberId& other) const {
    return AttributeBytesId::operator==(other) && m_number == other.m_number;
}
bool AttributeBytesNumberId::operator<(const AttributeBytesNumberId& other) const { return m_number < other.m_number; }
ByteBuffer AttributeBytesNumberId::GetIdentifierState() const { return ByteBuffer::createFromLongValue(m_number); }
void AttributeBytesNumberId::WalkBufferToSetIdentifier(const unsigned char*& cursor, DWORD& remaining) {
    m_number = ByteBuffer::WalkBufferToGetLong(cursor, remaining);
}
bool AttributeBytesNumberId::LessThanSameType(const AttributeBytesId& other) const {
    return *this < static_cast<const AttributeBytesNumberId&>(other);
}
bool AttributeBytesNumberId::EqualsSameType(const AttributeBytesId& other) const {
    return *this == static_cast<const AttributeBytesNumberId&>(other);
}
CXString AttributeBytesNumberId::FormatDumpDisplayString(const WCHAR* pattern, bool verbose) const {
    return format(pattern, chars(AttributeBytesId::GetDumpDisplayString(verbose)), m_number, m_number);
}

#define NUMBER_ID_CLASS(Class, Type, Getter, Setter, Pattern)                                            \
    Class::Class() : AttributeBytesNumberId(0) {}                                                        \
    Class::Class(const LONG& number) : AttributeBytesNumberId(number) {}                                 \
    Class::Class(const Class&) = default;                                                                \
    Class& Class::operator=(const Class&) = default;                                                     \
    AttributeBytesId::AttributeBytesIdEnum Class::GetAttributeBytesIdType() const { return Type; }       \
    std::unique_ptr<AttributeBytesId> Class::Clone() const { return std::make_unique<Class>(*this); }    \
    CXString Class::GetDumpDisplayString(bool verbose) const { return FormatDumpDisplayString(Pattern, verbose); } \
    LONG Class::Getter() const { return m_number; }                                                      \
    void Class::Setter(const LONG& number) { m_number = number; }

NUMBER_ID_CLASS(AttributeBytesFeatureId, ABIDE_FEATURE, GetFeatureId, SetFeatureId, WTEXT("%s: %ld (0x%lx)"))
NUMBER_ID_CLASS(AttributeBytesValueId, ABIDE_VALUE, GetValueId, SetValueId, WTEXT("%s: %ld (0x%lx)"))
NUMBER_ID_CLASS(AttributeBytesListOfValuesItemId, ABIDE_LISTOFVALUESITEM, GetIndexValue, SetIndexValue,
                WTEXT("%s: index %ld"))
NUMBER_ID_CLASS(AttributeBytesNameSpacesId, ABIDE_NAMESPACE, GetNameSpaceId, SetNameSpaceId, WTEXT("%s: %ld"))
#undef NUMBER_ID_CLASS

// Named identifiers.

AttributeBytesNameId::AttributeBytesNameId(const CXString& name) : m_name(name) {}
AttributeBytesNameId::AttributeBytesNameId(const AttributeBytesNameId&) = default;
AttributeBytesNameId& AttributeBytesNameId::operator=(const AttributeBytesNameId&) = default;
bool AttributeBytesNameId::operator==(const AttributeBytesNameId& other) const {
    return AttributeBytesId::operator==(other) && m_name.Compare(other.m_name) == 0;
}
bool AttributeBytesNameId::operator<(const AttributeBytesNameId& other) const { return m_name.Compare(other.m_name) < 0; }
ByteBuffer AttributeBytesNameId::GetIdentifierState() const { return ByteBuffer::createCountedStringFormatFromString(m_name); }
void AttributeBytesNameId::WalkBufferToSetIdentifier(const unsigned char*& cursor, DWORD& remaining) {
    m_name = ByteBuffer::WalkBufferToGetCountedString(cursor, remaining);
}
bool AttributeBytesNameId::LessThanSameType(const AttributeBytesId& other) const {
    return *this < static_cast<const AttributeBytesNameId&>(other);
}
bool AttributeBytesNameId::EqualsSameType(const AttributeBytesId& other) const {
    return *this == static_cast<const AttributeBytesNameId&>(other);
}
CXString AttributeBytesNameId::GetDumpDisplayString(bool verbose) const {
    return format(WTEXT("%s: %s"), chars(AttributeBytesId::GetDumpDisplayString(verbose)), chars(m_name));
}

#define NAME_ID_CLASS(Class, Type, Getter, Setter)                                                    \
    Class::Class() : AttributeBytesNameId(CXString()) {}                                              \
    Class::Class(const CXString& name) : AttributeBytesNameId(name) {}                                \
    Class::Class(const Class&) = default;                                                             \
    Class& Class::operator=(const Class&) = default;                                                  \
    AttributeBytesId::AttributeBytesIdEnum Class::GetAttributeBytesIdType() const { return Type; }    \
    std::unique_ptr<AttributeBytesId> Class::Clone() const { return std::make_unique<Class>(*this); } \
    CXString Class::Getter() const { return m_name; }                                                 \
    void Class::Setter(const CXString& name) { m_name = name; }

NAME_ID_CLASS(AttributeBytesNewFeatureId, ABIDE_NEWFEATURE, GetNewFeatureId, SetNewFeatureId)
NAME_ID_CLASS(AttributeBytesNewValueId, ABIDE_NEWVALUE, GetNewValueId, SetNewValueId)
#undef NAME_ID_CLASS

// Capabilities: the feature's own comparison, encoding and debug text, the rest alike.

namespace {

int compareFeature(const LONG& a, const LONG& b) { return a < b ? -1 : a > b ? 1 : 0; }
int compareFeature(const CXString& a, const CXString& b) { return a.Compare(b); }
ByteBuffer featureState(const LONG& feature) { return ByteBuffer::createFromLongValue(feature); }
ByteBuffer featureState(const CXString& feature) { return ByteBuffer::createCountedStringFormatFromString(feature); }
void walkFeature(LONG& feature, const unsigned char*& cursor, DWORD& remaining) {
    feature = ByteBuffer::WalkBufferToGetLong(cursor, remaining);
}
void walkFeature(CXString& feature, const unsigned char*& cursor, DWORD& remaining) {
    feature = ByteBuffer::WalkBufferToGetCountedString(cursor, remaining);
}
CXString featureText(const CXString& root, const LONG& feature, short type) {
    return format(WTEXT("%s: feature %ld (0x%x), type %d (0x%x)"), chars(root), feature, unsigned(feature), int(type),
                  unsigned(type));
}
CXString featureText(const CXString& root, const CXString& feature, short type) {
    return format(WTEXT("%s: feature %s, type %d (0x%x)"), chars(root), chars(feature), int(type), unsigned(type));
}

}  // namespace

#define CAPABILITY_ID_CLASS(Class, FeatureType, Type, Getter, Setter)                                          \
    Class::Class() : m_feature(), m_capabilityType(0) {}                                                       \
    Class::Class(const FeatureType& feature, const short& capabilityType)                                      \
        : m_feature(feature), m_capabilityType(capabilityType) {}                                              \
    Class::Class(const Class&) = default;                                                                      \
    Class& Class::operator=(const Class&) = default;                                                           \
    bool Class::operator==(const Class& other) const {                                                         \
        return compareFeature(m_feature, other.m_feature) == 0 && m_capabilityType == other.m_capabilityType;  \
    }                                                                                                          \
    bool Class::operator<(const Class& other) const {                                                          \
        const int order = compareFeature(m_feature, other.m_feature);                                          \
        return order != 0 ? order < 0 : m_capabilityType < other.m_capabilityType;                             \
    }                                                                                                          \
    AttributeBytesId::AttributeBytesIdEnum Class::GetAttributeBytesIdType() const { return Type; }             \
    std::unique_ptr<AttributeBytesId> Class::Clone() const { return std::make_unique<Class>(*this); }          \
    CXString Class::GetDumpDisplayString(bool verbose) const {                                                 \
        return featureText(AttributeBytesId::GetDumpDisplayString(verbose), m_feature, m_capabilityType);      \
    }                                                                                                          \
    FeatureType Class::Getter() const { return m_feature; }                                                    \
    void Class::Setter(const FeatureType& feature) { m_feature = feature; }                                    \
    short Class::GetCapabilityTypeEnum() const { return m_capabilityType; }                                    \
    void Class::SetCapabilityTypeEnum(const short& capabilityType) { m_capabilityType = capabilityType; }      \
    ByteBuffer Class::GetIdentifierState() const {                                                             \
        ByteBuffer state = ByteBuffer::createFromShortValue(m_capabilityType);                                 \
        state.append(featureState(m_feature));                                                                 \
        return state;                                                                                          \
    }                                                                                                          \
    void Class::WalkBufferToSetIdentifier(const unsigned char*& cursor, DWORD& remaining) {                    \
        m_capabilityType = ByteBuffer::WalkBufferToGetShort(cursor, remaining);                                \
        walkFeature(m_feature, cursor, remaining);                                                             \
    }                                                                                                          \
    bool Class::LessThanSameType(const AttributeBytesId& other) const {                                        \
        return *this < static_cast<const Class&>(other);                                                       \
    }                                                                                                          \
    bool Class::EqualsSameType(const AttributeBytesId& other) const {                                          \
        return *this == static_cast<const Class&>(other);                                                      \
    }

CAPABILITY_ID_CLASS(AttributeBytesCapabilityId, LONG, ABIDE_CAPABILITY, GetFeatureId, SetFeatureId)
CAPABILITY_ID_CLASS(AttributeBytesNewCapabilityId, CXString, ABIDE_NEWCAPABILITY, GetNewFeatureId, SetNewFeatureId)
#undef CAPABILITY_ID_CLASS

// Factory.

AttributeBytesIdFactory::AttributeBytesIdFactory() = default;
AttributeBytesIdFactory::~AttributeBytesIdFactory() = default;

std::unique_ptr<AttributeBytesId> AttributeBytesIdFactory::CreateAttributeBytesId(
    AttributeBytesId::AttributeBytesIdEnum type) const {
    switch (type) {
        case AttributeBytesId::ABIDE_FEATURE: return std::make_unique<AttributeBytesFeatureId>();
        case AttributeBytesId::ABIDE_NEWFEATURE: return std::make_unique<AttributeBytesNewFeatureId>();
        case AttributeBytesId::ABIDE_VALUE: return std::make_unique<AttributeBytesValueId>();
        case AttributeBytesId::ABIDE_NEWVALUE: return std::make_unique<AttributeBytesNewValueId>();
        case AttributeBytesId::ABIDE_LISTOFVALUESITEM: return std::make_unique<AttributeBytesListOfValuesItemId>();
        case AttributeBytesId::ABIDE_CAPABILITY: return std::make_unique<AttributeBytesCapabilityId>();
        case AttributeBytesId::ABIDE_NEWCAPABILITY: return std::make_unique<AttributeBytesNewCapabilityId>();
        case AttributeBytesId::ABIDE_NAMESPACE: return std::make_unique<AttributeBytesNameSpacesId>();
        default: break;
    }
    ZANTO_THROW(ExceptionUnhandledSyntax, "AttributeBytesIdFactory::CreateAttributeBytesId", CXString());
}
