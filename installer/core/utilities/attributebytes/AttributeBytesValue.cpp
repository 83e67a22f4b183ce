// AttributeBytesValue: the value classes' encoding, equality, order and debug texts, and the
// factory.
#include "AttributeBytesValue.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "AttributeBytesNesting.h"
#include "ZantoException.h"

namespace {

const WCHAR* const kValueDisplayTexts[] = {
    WTEXT("ABVTE_UNSPECIFIED"), WTEXT("ABVTE_OPTION"),    WTEXT("ABVTE_INTEGER"),
    WTEXT("ABVTE_STRING"),      WTEXT("ABVTE_BOOLEAN"),   WTEXT("ABVTE_RANGE"),
    WTEXT("ABVTE_RANGEOFDIMENSION"), WTEXT("ABVTE_DIMENSION"), WTEXT("ABVTE_RESOLUTION"),
    WTEXT("ABVTE_DATABLOB"),    WTEXT("ABVTE_LIST"),
};

// Blobs shorter than this show their bytes as text in a debug line.
const size_t kBlobTextShownBelow = 80;
// The bias that rounds halves away from zero.
const double kHalfAwayBias = 0.499999;

const WCHAR* chars(const CXString& text) { return text; }

// A length as stored: whole thousandths of a millimetre.
ByteBuffer lengthState(const Dimension& length) {
    return ByteBuffer::createFromLongValue(length.GetValue(Dimension::ThousandthsOfMillimeters).GetIntValue(kHalfAwayBias));
}
Dimension walkLength(const unsigned char*& cursor, DWORD& remaining) {
    return Dimension(Number(int(ByteBuffer::WalkBufferToGetLong(cursor, remaining))), Dimension::ThousandthsOfMillimeters);
}

[[noreturn]] void throwMismatch(const char* function) {
    ZANTO_THROW(ExceptionAttributeValueTypeMismatch, function, CXString());
}

}  // namespace

// Root.

AttributeBytesValue::AttributeBytesValue(bool specified) : m_specified(specified) {}
AttributeBytesValue::AttributeBytesValue(const AttributeBytesValue&) = default;
AttributeBytesValue& AttributeBytesValue::operator=(const AttributeBytesValue&) = default;
AttributeBytesValue::~AttributeBytesValue() = default;

bool AttributeBytesValue::operator==(const AttributeBytesValue& other) const {
    return GetAttributeBytesValueType() == other.GetAttributeBytesValueType() && m_specified == other.m_specified;
}
bool AttributeBytesValue::operator<(const AttributeBytesValue& other) const {
    return GetAttributeBytesValueType() < other.GetAttributeBytesValueType();
}
bool AttributeBytesValue::IsList() const { return false; }
bool AttributeBytesValue::IsEqual(const AttributeBytesValue& other) const {
    return GetAttributeBytesValueType() == other.GetAttributeBytesValueType() && EqualsSameType(other);
}
bool AttributeBytesValue::LessThan(const AttributeBytesValue& other) const {
    if (GetAttributeBytesValueType() != other.GetAttributeBytesValueType()) return *this < other;
    return LessThanSameType(other);
}
void AttributeBytesValue::Dump(bool) const {}
bool AttributeBytesValue::IsSpecified() const { return m_specified; }
void AttributeBytesValue::SetIsSpecified(bool specified) { m_specified = specified; }

AttributeBytesListValue& AttributeBytesValue::GetListValue() {
    if (!IsList()) throwMismatch("AttributeBytesValue::GetListValue");
    return static_cast<AttributeBytesListValue&>(*this);
}
const AttributeBytesListValue& AttributeBytesValue::GetListValue() const {
    if (!IsList()) throwMismatch("AttributeBytesValue::GetListValue");
    return static_cast<const AttributeBytesListValue&>(*this);
}

CXString AttributeBytesValue::GetDebugDisplayString(AttributeBytesValueEnum type) {
    if (type < ABVTE_UNSPECIFIED || type > ABVTE_LIST) return CXString(WTEXT("UNKNOWN!"));
    return CXString(kValueDisplayTexts[type - ABVTE_UNSPECIFIED]);
}
CXString AttributeBytesValue::GetTypeDebugDisplayString() const {
    return GetDebugDisplayString(GetAttributeBytesValueType());
}
CXString AttributeBytesValue::GetDumpDisplayString(bool) const {
    CXString text;
    text.Format(WTEXT("%s value %s"), chars(GetTypeDebugDisplayString()),
                m_specified ? WTEXT("<specified>") : WTEXT("<unspecified>"));
    return text;
}
CXString AttributeBytesValue::FormatDumpDisplayString(bool verbose, const WCHAR* format, ...) const {
    // The class's format starts with the root text's "%s".
    const CXString root = AttributeBytesValue::GetDumpDisplayString(verbose);
    CXString rest;
    va_list args;
    va_start(args, format);
    rest.FormatV(format + 2, args);
    va_end(args);
    return root + rest;
}

ByteBuffer AttributeBytesValue::GetTypeAndValueState() const {
    ByteBuffer state = ByteBuffer::createFromByteValue(static_cast<unsigned char>(GetAttributeBytesValueType()));
    state.append(ByteBuffer::createFromBoolValue(!m_specified));
    state.append(GetValueState());
    return state;
}
void AttributeBytesValue::GetTypeAndValueState(ByteBuffer& out) const { out = GetTypeAndValueState(); }
unsigned AttributeBytesValue::GetTypeAndValueState(unsigned char* dest, unsigned capacity) const {
    const ByteBuffer state = GetTypeAndValueState();
    if (capacity < state.size())
        ZANTO_THROW(ExceptionNotEnoughBytesForDesiredDataType, "AttributeBytesValue::GetTypeAndValueState", CXString());
    std::memcpy(dest, state.data(), state.size());
    return unsigned(state.size());
}

std::unique_ptr<AttributeBytesValue> AttributeBytesValue::WalkBufferToGetTypeAndCreateValue(const unsigned char*& cursor,
                                                                                           DWORD& remaining) {
    const unsigned char type = ByteBuffer::WalkBufferToGetByte(cursor, remaining);
    std::unique_ptr<AttributeBytesValue> value =
        AttributeBytesValueFactory().CreateAttributeBytesValue(AttributeBytesValueEnum(type));
    value->m_specified = ByteBuffer::WalkBufferToGetByte(cursor, remaining) == 0;
    value->WalkBufferToSetValue(cursor, remaining);
    return value;
}

// The members every class defines alike.
#define VALUE_CLASS_COMMON(Class, Type)                                                                     \
    Class::Class(const Class& other) = default;                                                             \
    Class& Class::operator=(const Class& other) = default;                                                  \
    Class::~Class() = default;                                                                              \
    AttributeBytesValue::AttributeBytesValueEnum Class::GetAttributeBytesValueType() const { return Type; } \
    std::unique_ptr<AttributeBytesValue> Class::Clone() const { return std::make_unique<Class>(*this); }    \
    bool Class::LessThanSameType(const AttributeBytesValue& other) const {                                  \
        return *this < static_cast<const Class&>(other);                                                    \
    }                                                                                                       \
    bool Class::EqualsSameType(const AttributeBytesValue& other) const {                                    \
        return *this == static_cast<const Class&>(other);                                                   \
    }

// Option.

AttributeBytesOptionValue::AttributeBytesOptionValue() : m_id(std::make_unique<AttributeBytesListOfValuesItemId>(0)) {}
AttributeBytesOptionValue::AttributeBytesOptionValue(std::unique_ptr<AttributeBytesId> id, bool specified)
    : AttributeBytesValue(specified), m_id(std::move(id)) {
    assert(m_id && "an option names an identifier");
}
AttributeBytesOptionValue::AttributeBytesOptionValue(const AttributeBytesId& id, bool specified)
    : AttributeBytesValue(specified), m_id(id.Clone()) {}
AttributeBytesOptionValue::AttributeBytesOptionValue(const AttributeBytesOptionValue& other)
    : AttributeBytesValue(other), m_id(other.m_id->Clone()) {}
AttributeBytesOptionValue& AttributeBytesOptionValue::operator=(const AttributeBytesOptionValue& other) {
    if (this != &other) {
        AttributeBytesValue::operator=(other);
        m_id = other.m_id->Clone();
    }
    return *this;
}
AttributeBytesOptionValue::~AttributeBytesOptionValue() = default;
AttributeBytesValue::AttributeBytesValueEnum AttributeBytesOptionValue::GetAttributeBytesValueType() const {
    return ABVTE_OPTION;
}
std::unique_ptr<AttributeBytesValue> AttributeBytesOptionValue::Clone() const {
    return std::make_unique<AttributeBytesOptionValue>(*this);
}
bool AttributeBytesOptionValue::LessThanSameType(const AttributeBytesValue& other) const {
    return *this < static_cast<const AttributeBytesOptionValue&>(other);
}
bool AttributeBytesOptionValue::EqualsSameType(const AttributeBytesValue& other) const {
    return *this == static_cast<const AttributeBytesOptionValue&>(other);
}
bool AttributeBytesOptionValue::operator==(const AttributeBytesOptionValue& other) const {
    return AttributeBytesValue::operator==(other) && m_id->IsEqual(*other.m_id);
}
bool AttributeBytesOptionValue::operator<(const AttributeBytesOptionValue& other) const {
    return m_id->LessThan(*other.m_id);
}
CXString AttributeBytesOptionValue::GetDumpDisplayString(bool verbose) const {
    return FormatDumpDisplayString(verbose, WTEXT("%s: Value=%s"), chars(m_id->GetDumpDisplayString(verbose)));
}
ByteBuffer AttributeBytesOptionValue::GetValueState() const { return m_id->GetTypeAndIdentifierState(); }
void AttributeBytesOptionValue::WalkBufferToSetValue(const unsigned char*& cursor, DWORD& remaining) {
    m_id = AttributeBytesId::WalkBufferToGetTypeAndCreateIdentifier(cursor, remaining);
}
const AttributeBytesId& AttributeBytesOptionValue::GetValue() const { return *m_id; }
AttributeBytesId& AttributeBytesOptionValue::GetValue() { return *m_id; }
void AttributeBytesOptionValue::SetValue(std::unique_ptr<AttributeBytesId> id) {
    assert(id && "an option names an identifier");
    m_id = std::move(id);
}
void AttributeBytesOptionValue::SetValue(const AttributeBytesId& id) { m_id = id.Clone(); }
const AttributeBytesValueId& AttributeBytesOptionValue::GetValueIdValue() const {
    if (m_id->GetAttributeBytesIdType() != AttributeBytesId::ABIDE_VALUE)
        throwMismatch("AttributeBytesOptionValue::GetValueIdValue");
    return static_cast<const AttributeBytesValueId&>(*m_id);
}
const AttributeBytesFeatureId& AttributeBytesOptionValue::GetFeatureIdValue() const {
    if (m_id->GetAttributeBytesIdType() != AttributeBytesId::ABIDE_FEATURE)
        throwMismatch("AttributeBytesOptionValue::GetFeatureIdValue");
    return static_cast<const AttributeBytesFeatureId&>(*m_id);
}

// Integer.

VALUE_CLASS_COMMON(AttributeBytesIntegerValue, ABVTE_INTEGER)
AttributeBytesIntegerValue::AttributeBytesIntegerValue() : m_value(0) {}
AttributeBytesIntegerValue::AttributeBytesIntegerValue(const LONG& value, bool specified)
    : AttributeBytesValue(specified), m_value(value) {}
bool AttributeBytesIntegerValue::operator==(const AttributeBytesIntegerValue& other) const {
    return AttributeBytesValue::operator==(other) && m_value == other.m_value;
}
bool AttributeBytesIntegerValue::operator<(const AttributeBytesIntegerValue& other) const { return m_value < other.m_value; }
CXString AttributeBytesIntegerValue::GetDumpDisplayString(bool verbose) const {
    return FormatDumpDisplayString(verbose, WTEXT("%s: Value=%ld (0x%lx)"), m_value, m_value);
}
ByteBuffer AttributeBytesIntegerValue::GetValueState() const { return ByteBuffer::createFromLongValue(m_value); }
void AttributeBytesIntegerValue::WalkBufferToSetValue(const unsigned char*& cursor, DWORD& remaining) {
    m_value = ByteBuffer::WalkBufferToGetLong(cursor, remaining);
}
LONG AttributeBytesIntegerValue::GetValue() const { return m_value; }
void AttributeBytesIntegerValue::SetValue(const LONG& value) { m_value = value; }

// String.

VALUE_CLASS_COMMON(AttributeBytesStringValue, ABVTE_STRING)
AttributeBytesStringValue::AttributeBytesStringValue() = default;
AttributeBytesStringValue::AttributeBytesStringValue(const CXString& value, bool specified)
    : AttributeBytesValue(specified), m_value(value) {}
bool AttributeBytesStringValue::operator==(const AttributeBytesStringValue& other) const {
    return AttributeBytesValue::operator==(other) && m_value.Compare(other.m_value) == 0;
}
bool AttributeBytesStringValue::operator<(const AttributeBytesStringValue& other) const {
    return m_value.Compare(other.m_value) < 0;
}
CXString AttributeBytesStringValue::GetDumpDisplayString(bool verbose) const {
    return FormatDumpDisplayString(verbose, WTEXT("%s: Value='%s'"), chars(m_value));
}
ByteBuffer AttributeBytesStringValue::GetValueState() const {
    return ByteBuffer::createCountedStringFormatFromString(m_value);
}
void AttributeBytesStringValue::WalkBufferToSetValue(const unsigned char*& cursor, DWORD& remaining) {
    m_value = ByteBuffer::WalkBufferToGetCountedString(cursor, remaining);
}
CXString AttributeBytesStringValue::GetValue() const { return m_value; }
void AttributeBytesStringValue::SetValue(const CXString& value) { m_value = value; }

// Boolean.

VALUE_CLASS_COMMON(AttributeBytesBooleanValue, ABVTE_BOOLEAN)
AttributeBytesBooleanValue::AttributeBytesBooleanValue() : m_value(false) {}
AttributeBytesBooleanValue::AttributeBytesBooleanValue(const bool& value, bool specified)
    : AttributeBytesValue(specified), m_value(value) {}
bool AttributeBytesBooleanValue::operator==(const AttributeBytesBooleanValue& other) const {
    return AttributeBytesValue::operator==(other) && m_value == other.m_value;
}
bool AttributeBytesBooleanValue::operator<(const AttributeBytesBooleanValue& other) const {
    return !m_value && other.m_value;
}
CXString AttributeBytesBooleanValue::GetDumpDisplayString(bool verbose) const {
    return FormatDumpDisplayString(verbose, WTEXT("%s: Value=%s"), m_value ? WTEXT("TRUE") : WTEXT("FALSE"));
}
ByteBuffer AttributeBytesBooleanValue::GetValueState() const { return ByteBuffer::createFromBoolValue(m_value); }
void AttributeBytesBooleanValue::WalkBufferToSetValue(const unsigned char*& cursor, DWORD& remaining) {
    m_value = ByteBuffer::WalkBufferToGetBool(cursor, remaining);
}
bool AttributeBytesBooleanValue::GetValue() const { return m_value; }
void AttributeBytesBooleanValue::SetValue(const bool& value) { m_value = value; }

// Range.

VALUE_CLASS_COMMON(AttributeBytesRangeValue, ABVTE_RANGE)
AttributeBytesRangeValue::AttributeBytesRangeValue() : m_low(0), m_high(0) {}
AttributeBytesRangeValue::AttributeBytesRangeValue(const LONG& low, const LONG& high, bool specified)
    : AttributeBytesValue(specified), m_low(low), m_high(high) {}
bool AttributeBytesRangeValue::operator==(const AttributeBytesRangeValue& other) const {
    return AttributeBytesValue::operator==(other) && m_low == other.m_low && m_high == other.m_high;
}
bool AttributeBytesRangeValue::operator<(const AttributeBytesRangeValue& other) const {
    if (m_low != other.m_low) return m_low < other.m_low;
    return m_high < other.m_high;
}
CXString AttributeBytesRangeValue::GetDumpDisplayString(bool verbose) const {
    return FormatDumpDisplayString(verbose, WTEXT("%s: Low Value=%ld High Value=%ld"), m_low, m_high);
}
ByteBuffer AttributeBytesRangeValue::GetValueState() const {
    ByteBuffer state = ByteBuffer::createFromLongValue(m_low);
    state.append(ByteBuffer::createFromLongValue(m_high));
    return state;
}
void AttributeBytesRangeValue::WalkBufferToSetValue(const unsigned char*& cursor, DWORD& remaining) {
    m_low = ByteBuffer::WalkBufferToGetLong(cursor, remaining);
    m_high = ByteBuffer::WalkBufferToGetLong(cursor, remaining);
}
void AttributeBytesRangeValue::GetValue(LONG& low, LONG& high) const {
    low = m_low;
    high = m_high;
}
void AttributeBytesRangeValue::SetValue(const LONG& low, const LONG& high) {
    m_low = low;
    m_high = high;
}

// Range of lengths.

VALUE_CLASS_COMMON(AttributeBytesRangeOfDimensionValue, ABVTE_RANGEOFDIMENSION)
AttributeBytesRangeOfDimensionValue::AttributeBytesRangeOfDimensionValue() = default;
AttributeBytesRangeOfDimensionValue::AttributeBytesRangeOfDimensionValue(const Dimension& low, const Dimension& high,
                                                                         bool specified)
    : AttributeBytesValue(specified), m_low(low), m_high(high) {}
bool AttributeBytesRangeOfDimensionValue::operator==(const AttributeBytesRangeOfDimensionValue& other) const {
    return AttributeBytesValue::operator==(other) && m_low == other.m_low && m_high == other.m_high;
}
bool AttributeBytesRangeOfDimensionValue::operator<(const AttributeBytesRangeOfDimensionValue& other) const {
    if (!(m_low == other.m_low)) return m_low < other.m_low;
    return m_high < other.m_high;
}
CXString AttributeBytesRangeOfDimensionValue::GetDumpDisplayString(bool verbose) const {
    return FormatDumpDisplayString(verbose, WTEXT("%s: [%s, %s]"), chars(m_low.GetDumpDisplayString(verbose)),
                                   chars(m_high.GetDumpDisplayString(verbose)));
}
ByteBuffer AttributeBytesRangeOfDimensionValue::GetValueState() const {
    ByteBuffer state = lengthState(m_low);
    state.append(lengthState(m_high));
    return state;
}
void AttributeBytesRangeOfDimensionValue::WalkBufferToSetValue(const unsigned char*& cursor, DWORD& remaining) {
    m_low = walkLength(cursor, remaining);
    m_high = walkLength(cursor, remaining);
}
void AttributeBytesRangeOfDimensionValue::GetValue(Dimension& low, Dimension& high) const {
    low = m_low;
    high = m_high;
}
void AttributeBytesRangeOfDimensionValue::SetValue(const Dimension& low, const Dimension& high) {
    m_low = low;
    m_high = high;
}

// Length.

VALUE_CLASS_COMMON(AttributeBytesDimensionValue, ABVTE_DIMENSION)
AttributeBytesDimensionValue::AttributeBytesDimensionValue() = default;
AttributeBytesDimensionValue::AttributeBytesDimensionValue(const Dimension& value, bool specified)
    : AttributeBytesValue(specified), m_value(value) {}
bool AttributeBytesDimensionValue::operator==(const AttributeBytesDimensionValue& other) const {
    return AttributeBytesValue::operator==(other) && m_value == other.m_value;
}
bool AttributeBytesDimensionValue::operator<(const AttributeBytesDimensionValue& other) const {
    return m_value < other.m_value;
}
CXString AttributeBytesDimensionValue::GetDumpDisplayString(bool verbose) const {
    return FormatDumpDisplayString(verbose, WTEXT("%s: Value=%s"), chars(m_value.GetDumpDisplayString(verbose)));
}
ByteBuffer AttributeBytesDimensionValue::GetValueState() const { return lengthState(m_value); }
void AttributeBytesDimensionValue::WalkBufferToSetValue(const unsigned char*& cursor, DWORD& remaining) {
    m_value = walkLength(cursor, remaining);
}
Dimension AttributeBytesDimensionValue::GetValue() const { return m_value; }
void AttributeBytesDimensionValue::SetValue(const Dimension& value) { m_value = value; }

// Resolution.

VALUE_CLASS_COMMON(AttributeBytesResolutionValue, ABVTE_RESOLUTION)
AttributeBytesResolutionValue::AttributeBytesResolutionValue() : m_crossFeed(0), m_feed(0), m_units(0) {}
AttributeBytesResolutionValue::AttributeBytesResolutionValue(const LONG& crossFeed, const LONG& feed,
                                                             const short& units, bool specified)
    : AttributeBytesValue(specified), m_crossFeed(crossFeed), m_feed(feed), m_units(units) {}
bool AttributeBytesResolutionValue::operator==(const AttributeBytesResolutionValue& other) const {
    return AttributeBytesValue::operator==(other) && m_crossFeed == other.m_crossFeed && m_feed == other.m_feed &&
           m_units == other.m_units;
}
bool AttributeBytesResolutionValue::operator<(const AttributeBytesResolutionValue& other) const {
    if (m_feed != other.m_feed) return m_feed < other.m_feed;
    return m_crossFeed < other.m_crossFeed;
}
CXString AttributeBytesResolutionValue::GetDumpDisplayString(bool verbose) const {
    return FormatDumpDisplayString(verbose, WTEXT("%s: Cross-Feed Value=%ld, Feed Value=%ld, Units Value=%ld"),
                                   m_crossFeed, m_feed, LONG(m_units));
}
ByteBuffer AttributeBytesResolutionValue::GetValueState() const {
    ByteBuffer state = ByteBuffer::createFromLongValue(m_feed);
    state.append(ByteBuffer::createFromLongValue(m_crossFeed));
    state.append(ByteBuffer::createFromShortValue(m_units));
    return state;
}
void AttributeBytesResolutionValue::WalkBufferToSetValue(const unsigned char*& cursor, DWORD& remaining) {
    m_feed = ByteBuffer::WalkBufferToGetLong(cursor, remaining);
    m_crossFeed = ByteBuffer::WalkBufferToGetLong(cursor, remaining);
    m_units = ByteBuffer::WalkBufferToGetShort(cursor, remaining);
}
void AttributeBytesResolutionValue::GetValue(LONG& crossFeed, LONG& feed, short& units) const {
    crossFeed = m_crossFeed;
    feed = m_feed;
    units = m_units;
}
void AttributeBytesResolutionValue::SetValue(const LONG& crossFeed, const LONG& feed, const short& units) {
    m_crossFeed = crossFeed;
    m_feed = feed;
    m_units = units;
}

// Data blob.

VALUE_CLASS_COMMON(AttributeBytesDataBlobValue, ABVTE_DATABLOB)
AttributeBytesDataBlobValue::AttributeBytesDataBlobValue() = default;
AttributeBytesDataBlobValue::AttributeBytesDataBlobValue(const ByteBuffer& value, bool specified)
    : AttributeBytesValue(specified), m_value(value) {}
bool AttributeBytesDataBlobValue::operator==(const AttributeBytesDataBlobValue& other) const {
    return AttributeBytesValue::operator==(other) && m_value == other.m_value;
}
bool AttributeBytesDataBlobValue::operator<(const AttributeBytesDataBlobValue& other) const {
    return std::lexicographical_compare(m_value.begin(), m_value.end(), other.m_value.begin(), other.m_value.end());
}
CXString AttributeBytesDataBlobValue::GetDumpDisplayString(bool verbose) const {
    if (m_value.size() >= kBlobTextShownBelow)
        return FormatDumpDisplayString(verbose, WTEXT("%s: Value=%ld bytes"), LONG(m_value.size()));
    return FormatDumpDisplayString(verbose, WTEXT("%s: Value=%ld bytes, '%s'"), LONG(m_value.size()),
                                   chars(m_value.getAsStringValue()));
}
ByteBuffer AttributeBytesDataBlobValue::GetValueState() const { return ByteBuffer::createCountedBytesFormat(m_value); }
void AttributeBytesDataBlobValue::WalkBufferToSetValue(const unsigned char*& cursor, DWORD& remaining) {
    m_value = ByteBuffer::WalkBufferToGetCountedBytes(cursor, remaining);
}
ByteBuffer AttributeBytesDataBlobValue::GetValue() const { return m_value; }
void AttributeBytesDataBlobValue::SetValue(const ByteBuffer& value) { m_value = value; }

// List.

VALUE_CLASS_COMMON(AttributeBytesListValue, ABVTE_LIST)
AttributeBytesListValue::AttributeBytesListValue() : m_kind(0) {}
AttributeBytesListValue::AttributeBytesListValue(unsigned char kind, const AttributeBytesRawList& list)
    : m_kind(kind), m_list(list) {}
bool AttributeBytesListValue::IsList() const { return true; }
bool AttributeBytesListValue::operator==(const AttributeBytesListValue& other) const {
    return AttributeBytesValue::operator==(other) && m_kind == other.m_kind && m_list == other.m_list;
}
bool AttributeBytesListValue::operator<(const AttributeBytesListValue&) const { return false; }
CXString AttributeBytesListValue::GetDumpDisplayString(bool verbose) const {
    return FormatDumpDisplayString(verbose, WTEXT("%s: Value is a list (of type %d / 0x%lx)"), int(m_kind), LONG(m_kind));
}
ByteBuffer AttributeBytesListValue::GetValueState() const {
    const ByteBuffer list = m_list.GetAttributeBytesRawListState();
    ByteBuffer state = ByteBuffer::createFromByteValue(m_kind);
    state.append(ByteBuffer::createFromLongValue(LONG(list.size())));
    state.append(list);
    return state;
}
void AttributeBytesListValue::WalkBufferToSetValue(const unsigned char*& cursor, DWORD& remaining) {
    const unsigned depth = AttributeBytesNesting::DepthBeingDecoded() + 1;
    if (depth > AttributeBytesRawList::kMaximumNestingDepth)
        ZANTO_THROW(ExceptionMissingOrBadAttributeBytesFormat, "AttributeBytesListValue::WalkBufferToSetValue",
                    CXString());
    const unsigned char* p = cursor;
    DWORD n = remaining;
    const unsigned char kind = ByteBuffer::WalkBufferToGetByte(p, n);
    const DWORD length = DWORD(ByteBuffer::WalkBufferToGetLong(p, n));
    if (length > n)
        ZANTO_THROW(ExceptionNotEnoughBytesForDesiredDataType, "AttributeBytesListValue::WalkBufferToSetValue",
                    CXString());
    AttributeBytesRawList list(ByteBuffer(p, length));
    list.SetNestingDepth(depth);
    m_kind = kind;
    m_list = list;
    cursor = p + length;
    remaining = n - length;
}
AttributeBytesRawList AttributeBytesListValue::GetValue() const { return m_list; }
void AttributeBytesListValue::SetValue(const AttributeBytesRawList& list) { m_list = list; }
unsigned char AttributeBytesListValue::GetKindOfList() const { return m_kind; }
void AttributeBytesListValue::SetKindOfList(unsigned char kind) { m_kind = kind; }

#undef VALUE_CLASS_COMMON

// Factory.

AttributeBytesValueFactory::AttributeBytesValueFactory() = default;
AttributeBytesValueFactory::~AttributeBytesValueFactory() = default;

std::unique_ptr<AttributeBytesValue> AttributeBytesValueFactory::CreateAttributeBytesValue(
    AttributeBytesValue::AttributeBytesValueEnum type) const {
    switch (type) {
        case AttributeBytesValue::ABVTE_OPTION: return std::make_unique<AttributeBytesOptionValue>();
        case AttributeBytesValue::ABVTE_INTEGER: return std::make_unique<AttributeBytesIntegerValue>();
        case AttributeBytesValue::ABVTE_STRING: return std::make_unique<AttributeBytesStringValue>();
        case AttributeBytesValue::ABVTE_BOOLEAN: return std::make_unique<AttributeBytesBooleanValue>();
        case AttributeBytesValue::ABVTE_RANGE: return std::make_unique<AttributeBytesRangeValue>();
        case AttributeBytesValue::ABVTE_RANGEOFDIMENSION: return std::make_unique<AttributeBytesRangeOfDimensionValue>();
        case AttributeBytesValue::ABVTE_DIMENSION: return std::make_unique<AttributeBytesDimensionValue>();
        case AttributeBytesValue::ABVTE_RESOLUTION: return std::make_unique<AttributeBytesResolutionValue>();
        case AttributeBytesValue::ABVTE_DATABLOB: return std::make_unique<AttributeBytesDataBlobValue>();
        case AttributeBytesValue::ABVTE_LIST: return std::make_unique<AttributeBytesListValue>();
        default: break;
    }
    ZANTO_THROW(ExceptionUnhandledSyntax, "AttributeBytesValueFactory::CreateAttributeBytesValue", CXString());
}
