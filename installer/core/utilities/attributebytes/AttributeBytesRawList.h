// AttributeBytesRawList: attributes kept encoded, one after the other in the order they were
// added, as they are stored and nested inside list values. Each is decoded only when an
// iterator reaches it. Serialised state: "ABRL", then the attributes.
#pragma once

#include "AttributeBytesList.h"
#include "ByteBuffer.h"

class SETUPCORE_API AttributeBytesRawListIterator : public AttributeBytesListIterator {
public:
    ~AttributeBytesRawListIterator() override;

protected:
    explicit AttributeBytesRawListIterator(DWORD offset);

private:
    friend class AttributeBytesRawList;
    DWORD m_offset;  // the start of the next attribute
};

class SETUPCORE_API AttributeBytesRawList : public AttributeBytesList {
public:
    // How deep lists may be nested in one another: outside bytes can nest them without end, and
    // a caller walking them level by level would exhaust its stack.
    static const unsigned kMaximumNestingDepth = 32;

    AttributeBytesRawList();
    AttributeBytesRawList(const AttributeBytesRawList& other);
    // ImportAttributeBytesRawListState of the state.
    explicit AttributeBytesRawList(const ByteBuffer& state);
    AttributeBytesRawList& operator=(const AttributeBytesRawList& other);
    ~AttributeBytesRawList() override;

    bool IsEmpty() const override;
    // Decodes the first attribute, and throws what that decoding throws.
    bool LengthIsExactlyOne() const override;
    std::unique_ptr<AttributeBytesListIterator> GetIterator() const override;
    bool IsValid(const AttributeBytesListIterator& iterator) const override;
    // ExceptionIndexOutOfBounds past the end; a failed decode leaves the iterator where it was.
    AttributeBytes GetNextAttributeBytes(AttributeBytesListIterator& iterator) const override;
    // Appends, without looking for an equal identifier.
    void AddAttributeBytes(const AttributeBytes& attribute) override;
    void DeleteAllAttributeBytes() override;

    // The same bytes.
    bool operator==(const AttributeBytesRawList& other) const;
    ByteBuffer GetAttributeBytesRawListState() const;
    // ExceptionNotEnoughBytesForDesiredDataType for fewer than four bytes,
    // ExceptionMissingOrBadAttributeBytesFormat without "ABRL"; either way the list is unchanged.
    void ImportAttributeBytesRawListState(const ByteBuffer& state);

    // How many list values this list lies inside, as its bytes were decoded (0 for one made here).
    unsigned GetNestingDepth() const;
    void SetNestingDepth(unsigned depth);

private:
    const AttributeBytesRawListIterator& GetRawListIterator(const AttributeBytesListIterator& iterator) const;
    AttributeBytesRawListIterator& GetRawListIterator(AttributeBytesListIterator& iterator) const;

    ByteBuffer m_bytes;
    unsigned m_nestingDepth;
};
