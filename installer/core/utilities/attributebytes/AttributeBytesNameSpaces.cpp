// AttributeBytesNameSpaces: name spaces as list values of an indexed list, and their state.
#include "AttributeBytesNameSpaces.h"

#include "ZantoException.h"

namespace {

// "ABNS" read as a little-endian number.
const LONG kNameSpacesMagic = 0x534E4241;
// The kind of list value a name space is kept in.
const unsigned char kNameSpaceListKind = 0;

}  // namespace

AttributeBytesNameSpaces::AttributeBytesNameSpaces() = default;
AttributeBytesNameSpaces::AttributeBytesNameSpaces(const ByteBuffer& state, DriverVersion* version) {
    const DriverVersion stored = ImportAttributeBytesNameSpacesState(state);
    if (version) *version = stored;
}
AttributeBytesNameSpaces::AttributeBytesNameSpaces(const AttributeBytesNameSpaces&) = default;
AttributeBytesNameSpaces& AttributeBytesNameSpaces::operator=(const AttributeBytesNameSpaces&) = default;
AttributeBytesNameSpaces::~AttributeBytesNameSpaces() = default;

bool AttributeBytesNameSpaces::IsEmpty() const { return m_list.IsEmpty(); }
DWORD AttributeBytesNameSpaces::GetNumberOfNameSpaces() const { return m_list.GetNumberOfAttributeBytes(); }
bool AttributeBytesNameSpaces::Exists(const AttributeBytesNameSpacesId& id) const {
    return m_list.GetAttributeBytesPtr(id) != nullptr;
}

AttributeBytesRawList AttributeBytesNameSpaces::GetAttributeBytesRawList(const AttributeBytes& attribute) {
    return attribute.GetAttributeBytesValue().GetListValue().GetValue();
}

AttributeBytesRawList AttributeBytesNameSpaces::GetNameSpaceAttributes(const AttributeBytesNameSpacesId& id) const {
    const AttributeBytes* attribute = m_list.GetAttributeBytesPtr(id);
    if (!attribute)
        ZANTO_THROW(ExceptionFeatureNotFound, "AttributeBytesNameSpaces::GetNameSpaceAttributes", CXString());
    return GetAttributeBytesRawList(*attribute);
}

AttributeBytesRawList AttributeBytesNameSpaces::GetNameSpaceByIndex(unsigned index) const {
    if (index >= GetNumberOfNameSpaces())
        ZANTO_THROW(ExceptionIndexOutOfBounds, "AttributeBytesNameSpaces::GetNameSpaceByIndex", CXString());
    std::unique_ptr<AttributeBytesListIterator> it = m_list.GetIterator();
    for (unsigned i = 0; i < index; ++i) m_list.Increment(*it);
    return GetAttributeBytesRawList(m_list.GetAttributeBytesRef(*it));
}

void AttributeBytesNameSpaces::SetNameSpaceAttributes(const AttributeBytesNameSpacesId& id, AttributeBytesRawList list) {
    m_list.SetAttributeBytes(id, AttributeBytesListValue(kNameSpaceListKind, list));
}

void AttributeBytesNameSpaces::DeleteNameSpaceAttributes(const AttributeBytesNameSpacesId& id) {
    m_list.DeleteAttributesBytes(id);
}

ByteBuffer AttributeBytesNameSpaces::GetAttributeBytesNameSpacesState() const {
    ByteBuffer state = ByteBuffer::createFromLongValue(kNameSpacesMagic);
    state.append(gkoCurrentBuildDriverVersion.GetVersionAsByteBuffer());
    state.append(m_list.GetAttributeBytesIndexedListState());
    return state;
}

DriverVersion AttributeBytesNameSpaces::ImportAttributeBytesNameSpacesState(const ByteBuffer& state) {
    const unsigned char* cursor = state.data();
    DWORD remaining = state.getDword();
    if (ByteBuffer::WalkBufferToGetLong(cursor, remaining) != kNameSpacesMagic)
        ZANTO_THROW(ExceptionMissingOrBadAttributeBytesFormat,
                    "AttributeBytesNameSpaces::ImportAttributeBytesNameSpacesState", CXString());
    const DriverVersion version = DriverVersion::WalkBufferToGetDriverVersion(cursor, remaining);
    m_list.ImportAttributeBytesIndexedListState(ByteBuffer(cursor, remaining));
    return version;
}

void AttributeBytesNameSpaces::Dump(bool) const {}
