// Formatting with numbered placeholders, for message texts whose translations reorder their
// inserts ("%2s-%1s").
#include <cstring>

#include "text_format_args.h"
#include "wtext.h"

namespace {

constexpr int kMaxItems = 20;

struct Item {
    const WCHAR* start;  // into the format
    size_t length;
    enum Kind { Literal, Percent, Placeholder } kind;
    int number;    // 1-9 for placeholders
    WCHAR letter;  // D, S, d or s
    const WCHAR* text;
    LONG value;
};

bool placeholderLetter(WCHAR c) { return c == WTEXT('D') || c == WTEXT('S') || c == WTEXT('d') || c == WTEXT('s'); }

// Splits the format into at most 20 items; after 19 the rest is one literal.
int split(LPCWSTR format, Item* items) {
    int count = 0, placeholders = 0;
    for (const WCHAR* p = format; *p;) {
        Item item{p, 0, Item::Literal, 0, 0, nullptr, 0};
        if (count < kMaxItems - 1 && p[0] == WTEXT('%')) {
            if (p[1] == WTEXT('%')) {
                item.kind = Item::Percent;
                item.length = 2;
            } else if (p[1] >= WTEXT('1') && p[1] <= WTEXT('9') && placeholderLetter(p[2])) {
                item.kind = Item::Placeholder;
                item.number = p[1] - WTEXT('0');
                item.letter = p[2];
                item.length = 3;
            } else if (placeholderLetter(p[1])) {
                item.kind = Item::Placeholder;
                item.number = placeholders + 1;
                item.letter = p[1];
                item.length = 2;
            }
        }
        if (item.kind == Item::Placeholder) ++placeholders;
        if (item.kind == Item::Literal) {
            // A literal runs to the next percent sign that can start an item (or the end).
            const WCHAR* q = p + 1;
            if (count < kMaxItems - 1)
                while (*q && *q != WTEXT('%')) ++q;
            else
                while (*q) ++q;
            item.length = size_t(q - p);
            if (count && items[count - 1].kind == Item::Literal) {
                items[count - 1].length += item.length;
                p += item.length;
                continue;
            }
        }
        items[count++] = item;
        p += item.length;
    }
    return count;
}

}  // namespace

int Text_FormatArgsV(WCHAR* text, DWORD capacity, LPCWSTR format, va_list args) {
    if (!text) return 0;
    text[0] = 0;
    if (!format) return 0;
    Item items[kMaxItems];
    int count = split(format, items);
    int placeholders = 0;
    for (int i = 0; i < count; ++i)
        if (items[i].kind == Item::Placeholder) ++placeholders;
    // Arguments in the order of their numbers, then of appearance.
    for (int number = 1; number <= placeholders; ++number)
        for (int i = 0; i < count; ++i) {
            Item& it = items[i];
            if (it.kind != Item::Placeholder || it.number != number) continue;
            if (it.letter == WTEXT('s') || it.letter == WTEXT('S'))
                it.text = va_arg(args, const WCHAR*);
            else
                it.value = va_arg(args, LONG);
        }
    size_t length = 0;
    auto add = [&](const WCHAR* s, size_t n) {
        if (capacity && length + n >= capacity) return;  // skipped; a shorter later item may fit
        std::memcpy(text + length, s, n * sizeof(WCHAR));
        length += n;
    };
    for (int i = 0; i < count; ++i) {
        const Item& it = items[i];
        switch (it.kind) {
        case Item::Literal:
            add(it.start, it.length);
            break;
        case Item::Percent:
            add(WTEXT("%"), 1);
            break;
        case Item::Placeholder:
            if (it.number > placeholders) {
                add(it.start, it.length);
            } else if (it.letter == WTEXT('s')) {
                const WCHAR* s = it.text ? it.text : WTEXT("");
                size_t n = 0;
                while (s[n]) ++n;
                add(s, n);
            } else if (it.letter == WTEXT('d')) {
                WCHAR number[16];
                int n = wsprintfW(number, WTEXT("%d"), int(it.value));
                add(number, size_t(n));
            }
            break;
        }
    }
    text[length] = 0;
    return int(length);
}

int Text_FormatArgs(WCHAR* text, DWORD capacity, LPCWSTR format, ...) {
    va_list args;
    va_start(args, format);
    int n = Text_FormatArgsV(text, capacity, format, args);
    va_end(args);
    return n;
}
