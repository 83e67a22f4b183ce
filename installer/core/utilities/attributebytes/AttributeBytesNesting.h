// The nesting depth of the raw list whose attribute is being decoded on this thread, so that a
// list value decoded inside it knows how deep it lies.
#pragma once

namespace AttributeBytesNesting {

// 0 outside any raw list's decoding.
unsigned DepthBeingDecoded();

// Marks the depth for the length of a scope.
class DecodingScope {
public:
    explicit DecodingScope(unsigned depth);
    ~DecodingScope();
    DecodingScope(const DecodingScope&) = delete;
    DecodingScope& operator=(const DecodingScope&) = delete;

private:
    unsigned m_previous;
};

}  // namespace AttributeBytesNesting
