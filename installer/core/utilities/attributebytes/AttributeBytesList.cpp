// AttributeBytesList: the copy between list kinds.
#include "AttributeBytesList.h"

#include "AttributeBytes.h"

AttributeBytesListIterator::~AttributeBytesListIterator() = default;

AttributeBytesList::AttributeBytesList() = default;
AttributeBytesList::AttributeBytesList(const AttributeBytesList&) = default;
AttributeBytesList& AttributeBytesList::operator=(const AttributeBytesList&) = default;
AttributeBytesList::~AttributeBytesList() = default;
void AttributeBytesList::Dump(bool) const {}

void AttributeBytesList::ImportFromOtherList(const AttributeBytesList& other) {
    DeleteAllAttributeBytes();
    std::unique_ptr<AttributeBytesListIterator> it = other.GetIterator();
    while (other.IsValid(*it)) AddAttributeBytes(other.GetNextAttributeBytes(*it));
}
