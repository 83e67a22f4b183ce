// AttributeBytes: one setting of the attribute-bytes model, an identifier and a value, encoded
// as the encoded identifier directly followed by the encoded value.
#pragma once

#include <memory>

#include "AttributeBytesId.h"
#include "AttributeBytesValue.h"

class SETUPCORE_API AttributeBytes {
public:
    AttributeBytes(std::unique_ptr<AttributeBytesId> id, std::unique_ptr<AttributeBytesValue> value);
    AttributeBytes(std::unique_ptr<AttributeBytesId> id, const AttributeBytesValue& value);
    AttributeBytes(const AttributeBytesId& id, const AttributeBytesValue& value);
    AttributeBytes(const AttributeBytes& other);
    // Decodes an encoded attribute (ImportAttributeBytesState).
    explicit AttributeBytes(const ByteBuffer& state);
    AttributeBytes& operator=(const AttributeBytes& other);
    ~AttributeBytes();

    // Identifiers and values IsEqual.
    bool operator==(const AttributeBytes& other) const;
    // By identifier alone.
    bool operator<(const AttributeBytes& other) const;

    const AttributeBytesId& GetAttributeBytesId() const;
    AttributeBytesId& GetAttributeBytesId();
    const AttributeBytesValue& GetAttributeBytesValue() const;
    AttributeBytesValue& GetAttributeBytesValue();
    void SetAttributeBytesId(std::unique_ptr<AttributeBytesId> id);
    void SetAttributeBytesId(const AttributeBytesId& id);
    void SetAttributeBytesValue(std::unique_ptr<AttributeBytesValue> value);
    void SetAttributeBytesValue(const AttributeBytesValue& value);

    // Decodes an identifier, then a value, from the start of state; later bytes are ignored. A
    // failure in the value keeps the new identifier and the old value.
    void ImportAttributeBytesState(const ByteBuffer& state);
    ByteBuffer GetAttributeBytesState() const;
    void GetAttributeBytesState(ByteBuffer& out) const;
    // Decodes one attribute and moves past it.
    static AttributeBytes WalkBufferToCreateAttributeBytes(const unsigned char*& cursor, DWORD& remaining);

    CXString GetDumpDisplayString(bool verbose) const;
    void Dump(bool verbose) const;

private:
    std::unique_ptr<AttributeBytesId> m_id;
    std::unique_ptr<AttributeBytesValue> m_value;
};
