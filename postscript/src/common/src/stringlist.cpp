// The family's text lists over one fixed buffer: texts one after another, each with its
// terminator, and one more NUL after the last.
#include "ps_stringlist.h"

#include <cstring>

StringList::StringList(const char* list) {
    Clear();
    if (list && *list) (void)AddList(list);
}

void StringList::Clear() {
    std::memset(buffer_, 0, sizeof buffer_);
    count_ = 0;
    cursor_ = 0;
    end_ = 0;
}

const char* StringList::First() {
    cursor_ = 0;
    return count_ ? buffer_ : nullptr;
}

const char* StringList::Next() {
    if (!count_ || cursor_ >= end_) return nullptr;
    cursor_ += DWORD(std::strlen(buffer_ + cursor_)) + 1;
    return cursor_ < end_ && buffer_[cursor_] ? buffer_ + cursor_ : nullptr;
}

BOOL StringList::appendText(const char* text, size_t length) {
    // The text, its terminator and the final NUL.
    if (end_ + length + 2 > kBytes) return FALSE;
    std::memcpy(buffer_ + end_, text, length);
    end_ += DWORD(length);
    buffer_[end_++] = 0;
    buffer_[end_] = 0;
    return TRUE;
}

BOOL StringList::Add(const char* text) {
    if (!text || !*text) return FALSE;
    if (!appendText(text, std::strlen(text))) return FALSE;
    ++count_;
    return TRUE;
}

BOOL StringList::AddList(const char* list) {
    if (!list) return FALSE;
    size_t bytes = 0, texts = 0;
    while (list[bytes]) {
        bytes += std::strlen(list + bytes) + 1;
        ++texts;
    }
    if (texts == 0) return TRUE;
    if (end_ + bytes + 1 > kBytes || count_ + texts > 0xFFFF) return FALSE;
    std::memcpy(buffer_ + end_, list, bytes);
    end_ += DWORD(bytes);
    buffer_[end_] = 0;
    count_ = WORD(count_ + texts);
    return TRUE;
}

const char* StringList::Find(const char* text) const {
    if (!text) return nullptr;
    for (DWORD at = 0; at < end_ && buffer_[at]; at += DWORD(std::strlen(buffer_ + at)) + 1)
        if (std::strcmp(buffer_ + at, text) == 0) return buffer_ + at;
    return nullptr;
}

int StringList::IndexOf(const char* text) const {
    if (!text) return -1;
    int index = 0;
    for (DWORD at = 0; at < end_ && buffer_[at]; at += DWORD(std::strlen(buffer_ + at)) + 1, ++index)
        if (std::strcmp(buffer_ + at, text) == 0) return index;
    return -1;
}

BOOL StringList::Contains(const char* text) const { return Find(text) != nullptr; }

const char* StringList::GetAt(int index) const {
    if (index < 0 || index >= count_) return nullptr;
    DWORD at = 0;
    for (int i = 0; i < index; ++i) at += DWORD(std::strlen(buffer_ + at)) + 1;
    return buffer_ + at;
}

const char* StringList::positionOf(const char* p) const {
    if (p < buffer_ || p >= buffer_ + end_) return nullptr;
    for (DWORD at = 0; at < end_; at += DWORD(std::strlen(buffer_ + at)) + 1)
        if (buffer_ + at == p) return p;
    return nullptr;
}

BOOL StringList::Remove(const char* textOrPosition) {
    const char* at = positionOf(textOrPosition);
    if (!at) at = Find(textOrPosition);
    if (!at) return FALSE;
    const DWORD from = DWORD(at - buffer_), length = DWORD(std::strlen(at)) + 1;
    std::memmove(buffer_ + from, buffer_ + from + length, end_ + 1 - (from + length));
    end_ -= length;
    std::memset(buffer_ + end_ + 1, 0, kBytes - end_ - 1);
    --count_;
    if (cursor_ > end_) cursor_ = end_;
    return TRUE;
}

BOOL StringList::Replace(const char* oldTextOrPosition, const char* newText) {
    if (!newText || !*newText) return FALSE;
    const char* at = positionOf(oldTextOrPosition);
    if (!at) at = Find(oldTextOrPosition);
    if (!at) return FALSE;
    const DWORD from = DWORD(at - buffer_), oldLength = DWORD(std::strlen(at)), newLength = DWORD(std::strlen(newText));
    if (end_ - oldLength + newLength + 1 > kBytes) return FALSE;
    // The following texts move by the difference; the new text and its terminator take the place.
    std::memmove(buffer_ + from + newLength, buffer_ + from + oldLength, end_ + 1 - (from + oldLength));
    std::memcpy(buffer_ + from, newText, newLength);
    end_ = end_ - oldLength + newLength;
    if (newLength < oldLength) std::memset(buffer_ + end_ + 1, 0, oldLength - newLength);
    return TRUE;
}

BOOL StringList::CopyTo(char* buffer, DWORD* size) const {
    if (!size) return FALSE;
    const DWORD needed = end_ + 1;
    if (!buffer || *size < needed) {
        *size = needed;
        return FALSE;
    }
    std::memcpy(buffer, buffer_, needed);
    *size = needed;
    return TRUE;
}

PairList::PairList(const char* list, char separator) : StringList(nullptr), separator_(separator) {
    if (!list) return;
    size_t bytes = 0;
    int pairs = 0;
    while (list[bytes]) {
        const size_t length = std::strlen(list + bytes);
        pairs += separator_ && std::memchr(list + bytes, separator_, length) ? 2 : 1;
        bytes += length + 1;
    }
    if (bytes + 1 > kBytes) return;
    std::memcpy(buffer_, list, bytes);
    end_ = DWORD(bytes);
    buffer_[end_] = 0;
    count_ = WORD(pairs);
}

const char* PairList::FindKey(const char* key) const {
    if (!key || !*key) return nullptr;
    const size_t length = std::strlen(key);
    int index = 0;
    for (DWORD at = 0; at < end_ && buffer_[at]; at += DWORD(std::strlen(buffer_ + at)) + 1, ++index) {
        const char* text = buffer_ + at;
        if (!separator_) {
            if (std::strcmp(text, key) == 0) return text;
            continue;
        }
        // The key may also stand after any separator inside the text.
        for (const char* from = text; from; ) {
            if (std::strncmp(from, key, length) == 0 && (from[length] == separator_ || from[length] == 0)) return from;
            from = std::strchr(from, separator_);
            if (from) ++from;
        }
    }
    return nullptr;
}

BOOL PairList::Contains(const char* key) const { return FindKey(key) != nullptr; }

const char* PairList::ValueOf(const char* key) const {
    if (!key || !*key) return nullptr;
    const size_t length = std::strlen(key);
    if (separator_) {
        const char* at = FindKey(key);
        return at && at[length] == separator_ ? at + length + 1 : nullptr;
    }
    // Keys stand at even positions; the value is the text after.
    int index = 0;
    for (DWORD at = 0; at < end_ && buffer_[at]; at += DWORD(std::strlen(buffer_ + at)) + 1, ++index) {
        if (index % 2 == 0 && std::strcmp(buffer_ + at, key) == 0) {
            const DWORD next = at + DWORD(std::strlen(buffer_ + at)) + 1;
            return next < end_ && buffer_[next] ? buffer_ + next : nullptr;
        }
    }
    return nullptr;
}

const char* PairList::Next() {
    if (!count_ || cursor_ >= end_) return nullptr;
    const char* text = buffer_ + cursor_;
    const bool withSeparator = separator_ && std::strchr(text, separator_);
    cursor_ += DWORD(std::strlen(text)) + 1;
    if (!withSeparator && cursor_ < end_ && buffer_[cursor_]) cursor_ += DWORD(std::strlen(buffer_ + cursor_)) + 1;
    return cursor_ < end_ && buffer_[cursor_] ? buffer_ + cursor_ : nullptr;
}

const char* PairList::GetAt(int index) const {
    if (index < 0) return nullptr;
    int pair = 0;
    for (DWORD at = 0; at < end_ && buffer_[at];) {
        const char* text = buffer_ + at;
        const bool withSeparator = separator_ && std::strchr(text, separator_);
        if (pair == index) return text;
        at += DWORD(std::strlen(text)) + 1;
        if (!withSeparator && at < end_ && buffer_[at]) at += DWORD(std::strlen(buffer_ + at)) + 1;
        ++pair;
    }
    return nullptr;
}
