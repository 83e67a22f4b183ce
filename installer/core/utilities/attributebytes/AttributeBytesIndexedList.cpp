// AttributeBytesIndexedList: the map of shared attributes, its state and the typed reads.
#include "AttributeBytesIndexedList.h"

#include "ZantoException.h"

namespace {

// "ABIL" read as a little-endian number.
const LONG kIndexedListMagic = 0x4C494241;
// The paper-size collection's two lengths.
const LONG kPaperFirstLengthFeature = 172;
const LONG kPaperSecondLengthFeature = 173;

void setFound(bool* found, bool value) {
    if (found) *found = value;
}

}  // namespace

AttributeBytesIndexedListIterator::AttributeBytesIndexedListIterator(Map::const_iterator position)
    : m_position(position) {}
AttributeBytesIndexedListIterator::~AttributeBytesIndexedListIterator() = default;

AttributeBytesIndexedList::AttributeBytesIndexedList() = default;
AttributeBytesIndexedList::AttributeBytesIndexedList(const ByteBuffer& state) { ImportAttributeBytesIndexedListState(state); }
AttributeBytesIndexedList::AttributeBytesIndexedList(const AttributeBytesIndexedList&) = default;
AttributeBytesIndexedList& AttributeBytesIndexedList::operator=(const AttributeBytesIndexedList&) = default;
AttributeBytesIndexedList::~AttributeBytesIndexedList() = default;

ByteBuffer AttributeBytesIndexedList::GetAttributeBytesIndexedListState() const {
    AttributeBytesRawList raw;
    raw.ImportFromOtherList(*this);
    ByteBuffer state = ByteBuffer::createFromLongValue(kIndexedListMagic);
    state.append(raw.GetAttributeBytesRawListState());
    return state;
}

void AttributeBytesIndexedList::ImportAttributeBytesIndexedListState(const ByteBuffer& state) {
    if (state.getAsLongValue() != kIndexedListMagic)
        ZANTO_THROW(ExceptionMissingOrBadAttributeBytesFormat,
                    "AttributeBytesIndexedList::ImportAttributeBytesIndexedListState", CXString());
    const AttributeBytesRawList raw(ByteBuffer(state.begin() + 4, state.end()));
    ImportFromOtherList(raw);
}

bool AttributeBytesIndexedList::IsEmpty() const { return m_map.empty(); }
bool AttributeBytesIndexedList::LengthIsExactlyOne() const { return m_map.size() == 1; }
DWORD AttributeBytesIndexedList::GetNumberOfAttributeBytes() const { return DWORD(m_map.size()); }

std::unique_ptr<AttributeBytesListIterator> AttributeBytesIndexedList::GetIterator() const {
    return std::unique_ptr<AttributeBytesListIterator>(new AttributeBytesIndexedListIterator(m_map.begin()));
}
bool AttributeBytesIndexedList::IsValid(const AttributeBytesListIterator& iterator) const {
    return GetIndexedListIterator(iterator).m_position != m_map.end();
}
AttributeBytes AttributeBytesIndexedList::GetNextAttributeBytes(AttributeBytesListIterator& iterator) const {
    AttributeBytes copy = GetAttributeBytesRef(iterator);
    ++GetIndexedListIterator(iterator).m_position;
    return copy;
}
void AttributeBytesIndexedList::Increment(AttributeBytesListIterator& iterator) const {
    AttributeBytesIndexedListIterator& it = GetIndexedListIterator(iterator);
    if (it.m_position != m_map.end()) ++it.m_position;
}
void AttributeBytesIndexedList::AddAttributeBytes(const AttributeBytes& attribute) {
    (void)AddAttributeBytesAndGetRef(attribute);
}
void AttributeBytesIndexedList::DeleteAllAttributeBytes() { m_map.clear(); }

AttributeBytesIndexedList::Map::const_iterator AttributeBytesIndexedList::FindAttributeBytes(
    const AttributeBytesId& id) const {
    return m_map.find(Map::key_type(const_cast<AttributeBytesId*>(&id), false));
}
AttributeBytesIndexedList::Map::iterator AttributeBytesIndexedList::FindAttributeBytes(const AttributeBytesId& id) {
    return m_map.find(Map::key_type(const_cast<AttributeBytesId*>(&id), false));
}

const AttributeBytes* AttributeBytesIndexedList::GetAttributeBytesPtr(const AttributeBytesId& id) const {
    const auto found = FindAttributeBytes(id);
    return found == m_map.end() ? nullptr : found->second.get();
}
AttributeBytes* AttributeBytesIndexedList::GetAttributeBytesPtr(const AttributeBytesId& id) {
    const auto found = FindAttributeBytes(id);
    return found == m_map.end() ? nullptr : found->second.get();
}
const AttributeBytes& AttributeBytesIndexedList::GetAttributeBytesRef(const AttributeBytesId& id) const {
    const AttributeBytes* attribute = GetAttributeBytesPtr(id);
    if (!attribute) ZANTO_THROW(ExceptionFeatureNotFound, "AttributeBytesIndexedList::GetAttributeBytesRef", CXString());
    return *attribute;
}
AttributeBytes& AttributeBytesIndexedList::GetAttributeBytesRef(const AttributeBytesId& id) {
    return const_cast<AttributeBytes&>(static_cast<const AttributeBytesIndexedList&>(*this).GetAttributeBytesRef(id));
}
const AttributeBytes& AttributeBytesIndexedList::GetAttributeBytesRef(const AttributeBytesListIterator& iterator) const {
    const AttributeBytesIndexedListIterator& it = GetIndexedListIterator(iterator);
    if (it.m_position == m_map.end())
        ZANTO_THROW(ExceptionIndexOutOfBounds, "AttributeBytesIndexedList::GetAttributeBytesRef", CXString());
    return *it.m_position->second;
}
AttributeBytes& AttributeBytesIndexedList::GetAttributeBytesRef(const AttributeBytesListIterator& iterator) {
    return const_cast<AttributeBytes&>(
        static_cast<const AttributeBytesIndexedList&>(*this).GetAttributeBytesRef(iterator));
}

AttributeBytes& AttributeBytesIndexedList::AddAttributeBytesAndGetRef(const AttributeBytes& attribute) {
    const Map::mapped_type element(new AttributeBytes(attribute), true);
    const Map::key_type key(&element->GetAttributeBytesId(), false);
    if (!m_map.emplace(key, element).second)
        ZANTO_THROW(ExceptionDuplicateAttributeId, "AttributeBytesIndexedList::AddAttributeBytesAndGetRef", CXString());
    return *element;
}

void AttributeBytesIndexedList::SetAttributeBytes(const AttributeBytesId& id, const AttributeBytesValue& value) {
    if (AttributeBytes* present = GetAttributeBytesPtr(id)) {
        present->SetAttributeBytesValue(value);
        return;
    }
    AddAttributeBytes(AttributeBytes(id, value));
}

void AttributeBytesIndexedList::DeleteAttributesBytes(const AttributeBytesId& id) {
    const auto found = FindAttributeBytes(id);
    if (found != m_map.end()) m_map.erase(found);
}

bool AttributeBytesIndexedList::GetCollection(const AttributeBytesId& id, AttributeBytesIndexedList& target) const {
    const AttributeBytes* attribute = GetAttributeBytesPtr(id);
    if (!attribute) return false;
    const AttributeBytesValue& value = attribute->GetAttributeBytesValue();
    if (!value.IsList() || !value.IsSpecified()) return false;
    target.ImportFromOtherList(value.GetListValue().GetValue());
    return true;
}
bool AttributeBytesIndexedList::GetCollectionByIndex(unsigned long index, AttributeBytesIndexedList& target) const {
    return GetCollection(AttributeBytesListOfValuesItemId(LONG(index)), target);
}

const AttributeBytesValue* AttributeBytesIndexedList::GetAttributeBytesValue(
    const AttributeBytesId& id, AttributeBytesValue::AttributeBytesValueEnum expected, bool* found) const {
    const AttributeBytes* attribute = GetAttributeBytesPtr(id);
    if (!attribute) {
        setFound(found, false);
        return nullptr;
    }
    const AttributeBytesValue& value = attribute->GetAttributeBytesValue();
    if (value.GetAttributeBytesValueType() != expected)
        ZANTO_THROW(ExceptionAttributeValueTypeMismatch, "AttributeBytesIndexedList::GetAttributeBytesValue", CXString());
    setFound(found, value.IsSpecified());
    return value.IsSpecified() ? &value : nullptr;
}

DataModelIds::tagValueEnum AttributeBytesIndexedList::GetOptionValue(const AttributeBytesId& id, bool* found) const {
    const auto* value = static_cast<const AttributeBytesOptionValue*>(
        GetAttributeBytesValue(id, AttributeBytesValue::ABVTE_OPTION, found));
    if (!value || value->GetValue().GetAttributeBytesIdType() != AttributeBytesId::ABIDE_VALUE)
        return DataModelIds::kNoValue;
    return DataModelIds::tagValueEnum(value->GetValueIdValue().GetValueId());
}
DataModelIds::tagValueEnum AttributeBytesIndexedList::GetOptionValueByIndex(unsigned long index, bool* found) const {
    return GetOptionValue(AttributeBytesListOfValuesItemId(LONG(index)), found);
}
DataModelIds::tagValueEnum AttributeBytesIndexedList::GetOptionValueOrNewId(const AttributeBytesFeatureId& id,
                                                                            CXString& newValueName,
                                                                            bool* found) const {
    const auto* value = static_cast<const AttributeBytesOptionValue*>(
        GetAttributeBytesValue(id, AttributeBytesValue::ABVTE_OPTION, found));
    if (!value) return DataModelIds::kNoValue;
    const AttributeBytesId& option = value->GetValue();
    if (option.GetAttributeBytesIdType() == AttributeBytesId::ABIDE_NEWVALUE) {
        newValueName = static_cast<const AttributeBytesNewValueId&>(option).GetNewValueId();
        return DataModelIds::kNamedValue;
    }
    if (option.GetAttributeBytesIdType() == AttributeBytesId::ABIDE_VALUE)
        return DataModelIds::tagValueEnum(static_cast<const AttributeBytesValueId&>(option).GetValueId());
    return DataModelIds::kNoValue;
}
CXString AttributeBytesIndexedList::GetNewOptionValueId(const AttributeBytesFeatureId& id, bool* found) const {
    const auto* value = static_cast<const AttributeBytesOptionValue*>(
        GetAttributeBytesValue(id, AttributeBytesValue::ABVTE_OPTION, found));
    if (!value || value->GetValue().GetAttributeBytesIdType() != AttributeBytesId::ABIDE_NEWVALUE) return CXString();
    return static_cast<const AttributeBytesNewValueId&>(value->GetValue()).GetNewValueId();
}
CXString AttributeBytesIndexedList::GetStringValue(const AttributeBytesFeatureId& id, bool* found) const {
    const auto* value = static_cast<const AttributeBytesStringValue*>(
        GetAttributeBytesValue(id, AttributeBytesValue::ABVTE_STRING, found));
    return value ? value->GetValue() : CXString();
}
LONG AttributeBytesIndexedList::GetIntegerValue(const AttributeBytesFeatureId& id, bool* found) const {
    const auto* value = static_cast<const AttributeBytesIntegerValue*>(
        GetAttributeBytesValue(id, AttributeBytesValue::ABVTE_INTEGER, found));
    return value ? value->GetValue() : 0;
}
bool AttributeBytesIndexedList::GetBooleanValue(const AttributeBytesFeatureId& id, bool* found) const {
    const auto* value = static_cast<const AttributeBytesBooleanValue*>(
        GetAttributeBytesValue(id, AttributeBytesValue::ABVTE_BOOLEAN, found));
    return value ? value->GetValue() : false;
}
Dimension AttributeBytesIndexedList::GetDimensionValue(const AttributeBytesFeatureId& id, bool* found) const {
    const auto* value = static_cast<const AttributeBytesDimensionValue*>(
        GetAttributeBytesValue(id, AttributeBytesValue::ABVTE_DIMENSION, found));
    return value ? value->GetValue() : Dimension();
}
ByteBuffer AttributeBytesIndexedList::GetDataBlobValue(const AttributeBytesFeatureId& id, bool* found) const {
    const auto* value = static_cast<const AttributeBytesDataBlobValue*>(
        GetAttributeBytesValue(id, AttributeBytesValue::ABVTE_DATABLOB, found));
    return value ? value->GetValue() : ByteBuffer();
}
void AttributeBytesIndexedList::GetPaperSizeValues(const AttributeBytesFeatureId& id, Dimension& first,
                                                   Dimension& second, bool* found) const {
    bool secondFound = false;
    AttributeBytesIndexedList collection;
    if (GetCollection(id, collection)) {
        first = collection.GetDimensionValue(AttributeBytesFeatureId(kPaperFirstLengthFeature));
        second = collection.GetDimensionValue(AttributeBytesFeatureId(kPaperSecondLengthFeature), &secondFound);
    }
    setFound(found, secondFound);
}

const AttributeBytesIndexedListIterator& AttributeBytesIndexedList::GetIndexedListIterator(
    const AttributeBytesListIterator& iterator) const {
    const auto* it = dynamic_cast<const AttributeBytesIndexedListIterator*>(&iterator);
    if (!it)
        ZANTO_THROW(ExceptionAttributeValueTypeMismatch, "AttributeBytesIndexedList::GetIndexedListIterator", CXString());
    return *it;
}
AttributeBytesIndexedListIterator& AttributeBytesIndexedList::GetIndexedListIterator(
    AttributeBytesListIterator& iterator) const {
    return const_cast<AttributeBytesIndexedListIterator&>(
        GetIndexedListIterator(static_cast<const AttributeBytesListIterator&>(iterator)));
}

// Reader.

AttributeBytesReader::AttributeBytesReader() = default;
AttributeBytesReader::AttributeBytesReader(const AttributeBytesReader&) = default;
AttributeBytesReader::~AttributeBytesReader() = default;

bool AttributeBytesReader::IsAttributeBytesListEmpty() const { return GetAttributeBytesListToRead().IsEmpty(); }
bool AttributeBytesReader::IsSpecifiedInAttributeBytes(const AttributeBytesFeatureId& id) const {
    const AttributeBytes* attribute = GetAttributeBytesListToRead().GetAttributeBytesPtr(id);
    return attribute && attribute->GetAttributeBytesValue().IsSpecified();
}
AttributeBytesValue::AttributeBytesValueEnum AttributeBytesReader::GetValueTypeFromAttributeBytes(
    const AttributeBytesFeatureId& id) const {
    const AttributeBytes* attribute = GetAttributeBytesListToRead().GetAttributeBytesPtr(id);
    return attribute ? attribute->GetAttributeBytesValue().GetAttributeBytesValueType()
                     : AttributeBytesValue::ABVTE_UNSPECIFIED;
}
DataModelIds::tagValueEnum AttributeBytesReader::GetOptionValueFromAttributeBytes(const AttributeBytesFeatureId& id,
                                                                                  bool* found) const {
    return GetAttributeBytesListToRead().GetOptionValue(id, found);
}
CXString AttributeBytesReader::GetNewValueIdFromAttributeBytes(const AttributeBytesFeatureId& id, bool* found) const {
    return GetAttributeBytesListToRead().GetNewOptionValueId(id, found);
}
CXString AttributeBytesReader::GetStringValueFromAttributeBytes(const AttributeBytesFeatureId& id, bool* found) const {
    return GetAttributeBytesListToRead().GetStringValue(id, found);
}
LONG AttributeBytesReader::GetIntegerValueFromAttributeBytes(const AttributeBytesFeatureId& id, bool* found) const {
    return GetAttributeBytesListToRead().GetIntegerValue(id, found);
}
bool AttributeBytesReader::GetBooleanValueFromAttributeBytes(const AttributeBytesFeatureId& id, bool* found) const {
    return GetAttributeBytesListToRead().GetBooleanValue(id, found);
}
void AttributeBytesReader::GetPaperSizesFromAttributeBytes(const AttributeBytesFeatureId& id, Dimension& first,
                                                           Dimension& second, bool* found) const {
    GetAttributeBytesListToRead().GetPaperSizeValues(id, first, second, found);
}
bool AttributeBytesReader::GetCollectionFromAttributeBytes(const AttributeBytesId& id,
                                                           AttributeBytesIndexedList& target) const {
    return GetAttributeBytesListToRead().GetCollection(id, target);
}
bool AttributeBytesReader::GetCollectionFromAttributeBytesByIndex(unsigned long index,
                                                                  AttributeBytesIndexedList& target) const {
    return GetAttributeBytesListToRead().GetCollectionByIndex(index, target);
}
