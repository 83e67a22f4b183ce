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

// Capabilities.

AttributeBytesCapabilityId::AttributeBytesCapabilityId() : m_featureId(0), m_capabilityType(0) {}
AttributeBytesCapabilityId::AttributeBytesCapabilityId(const LONG& featureId, const short& capabilityType)
    : m_featureId(featureId), m_capabilityType(capabilityType) {}
AttributeBytesCapabilityId::AttributeBytesCapabilityId(const AttributeBytesCapabilityId&) = default;
AttributeBytesCapabilityId& AttributeBytesCapabilityId::operator=(const AttributeBytesCapabilityId&) = default;
bool AttributeBytesCapabilityId::operator==(const AttributeBytesCapabilityId& other) const {
    return m_featureId == other.m_featureId && m_capabilityType == other.m_capabilityType;
}
bool AttributeBytesCapabilityId::operator<(const AttributeBytesCapabilityId& other) const {
    if (m_featureId != other.m_featureId) return m_featureId < other.m_featureId;
    return m_capabilityType < other.m_capabilityType;
}
AttributeBytesId::AttributeBytesIdEnum AttributeBytesCapabilityId::GetAttributeBytesIdType() const {
    return ABIDE_CAPABILITY;
}
std::unique_ptr<AttributeBytesId> AttributeBytesCapabilityId::Clone() const {
    return std::make_unique<AttributeBytesCapabilityId>(*this);
}
CXString AttributeBytesCapabilityId::GetDumpDisplayString(bool verbose) const {
    return format(WTEXT("%s: feature %ld (0x%x), type %d (0x%x)"), chars(AttributeBytesId::GetDumpDisplayString(verbose)),
                  m_featureId, unsigned(m_featureId), int(m_capabilityType), unsigned(m_capabilityType));
}
LONG AttributeBytesCapabilityId::GetFeatureId() const { return m_featureId; }
void AttributeBytesCapabilityId::SetFeatureId(const LONG& featureId) { m_featureId = featureId; }
short AttributeBytesCapabilityId::GetCapabilityTypeEnum() const { return m_capabilityType; }
void AttributeBytesCapabilityId::SetCapabilityTypeEnum(const short& capabilityType) { m_capabilityType = capabilityType; }
ByteBuffer AttributeBytesCapabilityId::GetIdentifierState() const {
    ByteBuffer state = ByteBuffer::createFromShortValue(m_capabilityType);
    state.append(ByteBuffer::createFromLongValue(m_featureId));
    return state;
}
void AttributeBytesCapabilityId::WalkBufferToSetIdentifier(const unsigned char*& cursor, DWORD& remaining) {
    m_capabilityType = ByteBuffer::WalkBufferToGetShort(cursor, remaining);
    m_featureId = ByteBuffer::WalkBufferToGetLong(cursor, remaining);
}
bool AttributeBytesCapabilityId::LessThanSameType(const AttributeBytesId& other) const {
    return *this < static_cast<const AttributeBytesCapabilityId&>(other);
}
bool AttributeBytesCapabilityId::EqualsSameType(const AttributeBytesId& other) const {
    return *this == static_cast<const AttributeBytesCapabilityId&>(other);
}

AttributeBytesNewCapabilityId::AttributeBytesNewCapabilityId() : m_capabilityType(0) {}
AttributeBytesNewCapabilityId::AttributeBytesNewCapabilityId(const CXString& featureName, const short& capabilityType)
    : m_featureName(featureName), m_capabilityType(capabilityType) {}
AttributeBytesNewCapabilityId::AttributeBytesNewCapabilityId(const AttributeBytesNewCapabilityId&) = default;
AttributeBytesNewCapabilityId& AttributeBytesNewCapabilityId::operator=(const AttributeBytesNewCapabilityId&) = default;
bool AttributeBytesNewCapabilityId::operator==(const AttributeBytesNewCapabilityId& other) const {
    return m_featureName.Compare(other.m_featureName) == 0 && m_capabilityType == other.m_capabilityType;
}
bool AttributeBytesNewCapabilityId::operator<(const AttributeBytesNewCapabilityId& other) const {
    const int order = m_featureName.Compare(other.m_featureName);
    if (order != 0) return order < 0;
    return m_capabilityType < other.m_capabilityType;
}
AttributeBytesId::AttributeBytesIdEnum AttributeBytesNewCapabilityId::GetAttributeBytesIdType() const {
    return ABIDE_NEWCAPABILITY;
}
std::unique_ptr<AttributeBytesId> AttributeBytesNewCapabilityId::Clone() const {
    return std::make_unique<AttributeBytesNewCapabilityId>(*this);
}
CXString AttributeBytesNewCapabilityId::GetDumpDisplayString(bool verbose) const {
    return format(WTEXT("%s: feature %s, type %d (0x%x)"), chars(AttributeBytesId::GetDumpDisplayString(verbose)),
                  chars(m_featureName), int(m_capabilityType), unsigned(m_capabilityType));
}
CXString AttributeBytesNewCapabilityId::GetNewFeatureId() const { return m_featureName; }
void AttributeBytesNewCapabilityId::SetNewFeatureId(const CXString& featureName) { m_featureName = featureName; }
short AttributeBytesNewCapabilityId::GetCapabilityTypeEnum() const { return m_capabilityType; }
void AttributeBytesNewCapabilityId::SetCapabilityTypeEnum(const short& capabilityType) {
    m_capabilityType = capabilityType;
}
ByteBuffer AttributeBytesNewCapabilityId::GetIdentifierState() const {
    ByteBuffer state = ByteBuffer::createFromShortValue(m_capabilityType);
    state.append(ByteBuffer::createCountedStringFormatFromString(m_featureName));
    return state;
}
void AttributeBytesNewCapabilityId::WalkBufferToSetIdentifier(const unsigned char*& cursor, DWORD& remaining) {
    m_capabilityType = ByteBuffer::WalkBufferToGetShort(cursor, remaining);
    m_featureName = ByteBuffer::WalkBufferToGetCountedString(cursor, remaining);
}
bool AttributeBytesNewCapabilityId::LessThanSameType(const AttributeBytesId& other) const {
    return *this < static_cast<const AttributeBytesNewCapabilityId&>(other);
}
bool AttributeBytesNewCapabilityId::EqualsSameType(const AttributeBytesId& other) const {
    return *this == static_cast<const AttributeBytesNewCapabilityId&>(other);
}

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
