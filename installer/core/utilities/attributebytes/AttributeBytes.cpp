// AttributeBytes: the pair's ownership, encoding and comparisons.
#include "AttributeBytes.h"

#include <cassert>

AttributeBytes::AttributeBytes(std::unique_ptr<AttributeBytesId> id, std::unique_ptr<AttributeBytesValue> value)
    : m_id(std::move(id)), m_value(std::move(value)) {
    assert(m_id && m_value && "an attribute has both parts");
}
AttributeBytes::AttributeBytes(std::unique_ptr<AttributeBytesId> id, const AttributeBytesValue& value)
    : m_id(std::move(id)), m_value(value.Clone()) {
    assert(m_id && "an attribute has both parts");
}
AttributeBytes::AttributeBytes(const AttributeBytesId& id, const AttributeBytesValue& value)
    : m_id(id.Clone()), m_value(value.Clone()) {}
AttributeBytes::AttributeBytes(const AttributeBytes& other)
    : m_id(other.m_id->Clone()), m_value(other.m_value->Clone()) {}
AttributeBytes::AttributeBytes(const ByteBuffer& state) { ImportAttributeBytesState(state); }
AttributeBytes& AttributeBytes::operator=(const AttributeBytes& other) {
    if (this != &other) {
        std::unique_ptr<AttributeBytesId> id = other.m_id->Clone();
        m_value = other.m_value->Clone();
        m_id = std::move(id);
    }
    return *this;
}
AttributeBytes::~AttributeBytes() = default;

bool AttributeBytes::operator==(const AttributeBytes& other) const {
    return m_id->IsEqual(*other.m_id) && m_value->IsEqual(*other.m_value);
}
bool AttributeBytes::operator<(const AttributeBytes& other) const { return m_id->LessThan(*other.m_id); }

const AttributeBytesId& AttributeBytes::GetAttributeBytesId() const { return *m_id; }
AttributeBytesId& AttributeBytes::GetAttributeBytesId() { return *m_id; }
const AttributeBytesValue& AttributeBytes::GetAttributeBytesValue() const { return *m_value; }
AttributeBytesValue& AttributeBytes::GetAttributeBytesValue() { return *m_value; }
void AttributeBytes::SetAttributeBytesId(std::unique_ptr<AttributeBytesId> id) {
    assert(id && "an attribute has both parts");
    m_id = std::move(id);
}
void AttributeBytes::SetAttributeBytesId(const AttributeBytesId& id) { m_id = id.Clone(); }
void AttributeBytes::SetAttributeBytesValue(std::unique_ptr<AttributeBytesValue> value) {
    assert(value && "an attribute has both parts");
    m_value = std::move(value);
}
void AttributeBytes::SetAttributeBytesValue(const AttributeBytesValue& value) { m_value = value.Clone(); }

void AttributeBytes::ImportAttributeBytesState(const ByteBuffer& state) {
    const unsigned char* cursor = state.data();
    DWORD remaining = state.getDword();
    m_id = AttributeBytesId::WalkBufferToGetTypeAndCreateIdentifier(cursor, remaining);
    m_value = AttributeBytesValue::WalkBufferToGetTypeAndCreateValue(cursor, remaining);
}
ByteBuffer AttributeBytes::GetAttributeBytesState() const {
    ByteBuffer state = m_id->GetTypeAndIdentifierState();
    state.append(m_value->GetTypeAndValueState());
    return state;
}
void AttributeBytes::GetAttributeBytesState(ByteBuffer& out) const { out = GetAttributeBytesState(); }

AttributeBytes AttributeBytes::WalkBufferToCreateAttributeBytes(const unsigned char*& cursor, DWORD& remaining) {
    std::unique_ptr<AttributeBytesId> id = AttributeBytesId::WalkBufferToGetTypeAndCreateIdentifier(cursor, remaining);
    std::unique_ptr<AttributeBytesValue> value = AttributeBytesValue::WalkBufferToGetTypeAndCreateValue(cursor, remaining);
    return AttributeBytes(std::move(id), std::move(value));
}

CXString AttributeBytes::GetDumpDisplayString(bool verbose) const {
    CXString text;
    text.Format(WTEXT("ID=%s value=%s"), static_cast<const WCHAR*>(m_id->GetDumpDisplayString(verbose)),
                static_cast<const WCHAR*>(m_value->GetDumpDisplayString(verbose)));
    return text;
}
void AttributeBytes::Dump(bool) const {}
