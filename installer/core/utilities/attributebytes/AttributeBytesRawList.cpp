// AttributeBytesRawList: the encoded attributes, decoded one at a time as they are walked.
#include "AttributeBytesRawList.h"

#include "AttributeBytes.h"
#include "AttributeBytesNesting.h"
#include "ZantoException.h"

namespace {

// "ABRL" read as a little-endian number.
const LONG kRawListMagic = 0x4C524241;

thread_local unsigned tDepthBeingDecoded = 0;

}  // namespace

namespace AttributeBytesNesting {

unsigned DepthBeingDecoded() { return tDepthBeingDecoded; }
DecodingScope::DecodingScope(unsigned depth) : m_previous(tDepthBeingDecoded) { tDepthBeingDecoded = depth; }
DecodingScope::~DecodingScope() { tDepthBeingDecoded = m_previous; }

}  // namespace AttributeBytesNesting

AttributeBytesRawListIterator::AttributeBytesRawListIterator(DWORD offset) : m_offset(offset) {}
AttributeBytesRawListIterator::~AttributeBytesRawListIterator() = default;

AttributeBytesRawList::AttributeBytesRawList() : m_nestingDepth(0) {}
AttributeBytesRawList::AttributeBytesRawList(const AttributeBytesRawList&) = default;
AttributeBytesRawList::AttributeBytesRawList(const ByteBuffer& state) : m_nestingDepth(0) {
    ImportAttributeBytesRawListState(state);
}
AttributeBytesRawList& AttributeBytesRawList::operator=(const AttributeBytesRawList&) = default;
AttributeBytesRawList::~AttributeBytesRawList() = default;

bool AttributeBytesRawList::IsEmpty() const { return m_bytes.empty(); }

bool AttributeBytesRawList::LengthIsExactlyOne() const {
    std::unique_ptr<AttributeBytesListIterator> it = GetIterator();
    if (!IsValid(*it)) return false;
    (void)GetNextAttributeBytes(*it);
    return !IsValid(*it);
}

std::unique_ptr<AttributeBytesListIterator> AttributeBytesRawList::GetIterator() const {
    return std::unique_ptr<AttributeBytesListIterator>(new AttributeBytesRawListIterator(0));
}

bool AttributeBytesRawList::IsValid(const AttributeBytesListIterator& iterator) const {
    const DWORD offset = GetRawListIterator(iterator).m_offset;
    return !m_bytes.empty() && offset < m_bytes.size();
}

AttributeBytes AttributeBytesRawList::GetNextAttributeBytes(AttributeBytesListIterator& iterator) const {
    AttributeBytesRawListIterator& it = GetRawListIterator(iterator);
    if (!IsValid(it))
        ZANTO_THROW(ExceptionIndexOutOfBounds, "AttributeBytesRawList::GetNextAttributeBytes", CXString());
    const unsigned char* cursor = m_bytes.data() + it.m_offset;
    DWORD remaining = m_bytes.getDword() - it.m_offset;
    AttributeBytesNesting::DecodingScope scope(m_nestingDepth);
    AttributeBytes attribute = AttributeBytes::WalkBufferToCreateAttributeBytes(cursor, remaining);
    it.m_offset = m_bytes.getDword() - remaining;
    return attribute;
}

void AttributeBytesRawList::AddAttributeBytes(const AttributeBytes& attribute) {
    m_bytes.append(attribute.GetAttributeBytesState());
}
void AttributeBytesRawList::DeleteAllAttributeBytes() { m_bytes.clear(); }

bool AttributeBytesRawList::operator==(const AttributeBytesRawList& other) const { return m_bytes == other.m_bytes; }

ByteBuffer AttributeBytesRawList::GetAttributeBytesRawListState() const {
    ByteBuffer state = ByteBuffer::createFromLongValue(kRawListMagic);
    state.append(m_bytes);
    return state;
}

void AttributeBytesRawList::ImportAttributeBytesRawListState(const ByteBuffer& state) {
    if (state.getAsLongValue() != kRawListMagic)
        ZANTO_THROW(ExceptionMissingOrBadAttributeBytesFormat, "AttributeBytesRawList::ImportAttributeBytesRawListState",
                    CXString());
    m_bytes = ByteBuffer(state.begin() + 4, state.end());
}

unsigned AttributeBytesRawList::GetNestingDepth() const { return m_nestingDepth; }
void AttributeBytesRawList::SetNestingDepth(unsigned depth) { m_nestingDepth = depth; }

const AttributeBytesRawListIterator& AttributeBytesRawList::GetRawListIterator(
    const AttributeBytesListIterator& iterator) const {
    const auto* it = dynamic_cast<const AttributeBytesRawListIterator*>(&iterator);
    if (!it) ZANTO_THROW(ExceptionAttributeValueTypeMismatch, "AttributeBytesRawList::GetRawListIterator", CXString());
    return *it;
}
AttributeBytesRawListIterator& AttributeBytesRawList::GetRawListIterator(AttributeBytesListIterator& iterator) const {
    return const_cast<AttributeBytesRawListIterator&>(
        GetRawListIterator(static_cast<const AttributeBytesListIterator&>(iterator)));
}
