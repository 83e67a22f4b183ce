// The two texts of a settings notice.
#include "text_pair.h"

namespace {

constexpr WORD kTextPairSize = 2;

}  // namespace

WCHAR* TextPair_Get(const TextPair* pair, WORD index, SHORT* status) {
    SHORT local = 0;
    SHORT& out = status ? *status : local;
    out = 0;
    if (!pair) return nullptr;
    if (index >= kTextPairSize) {
        out = 1;
        return nullptr;
    }
    return pair->text[index];
}

int TextPair_Free(TextPair** pair) {
    if (!pair) return 0;
    if (TextPair* p = *pair) {
        for (WCHAR* text : p->text)
            if (text) GlobalFree(text);
        GlobalFree(p);
    }
    *pair = nullptr;
    return 1;
}
