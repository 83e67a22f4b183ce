// The extended dialog template (DLGTEMPLATEEX) as a resource holds it, for the resource compiler
// that writes it and the dialog manager that reads it. The Windows headers describe only the
// documented layout, not a structure, so these are the layer's own; both heads are 2-byte
// packed as in the resource, and every item starts on a 4-byte boundary from the template.
//
//   DialogTemplateExHead, then menu, class (each 0 / 0xFFFF + ordinal / text), title (text);
//   with DS_SETFONT: WORD points, WORD weight, BYTE italic, BYTE charset, face (text);
//   per item, 4-aligned: DialogItemExHead, class (0xFFFF + 0x0080 Button, 0x0081 Edit,
//   0x0082 Static, 0x0083 ListBox, 0x0084 ScrollBar, 0x0085 ComboBox, or text), title
//   (0xFFFF + ordinal or text), WORD size of creation data and those bytes.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "win/types.h"

namespace plat::ui {

#pragma pack(push, 2)
struct DialogTemplateExHead {
    WORD dlgVer;     // 1
    WORD signature;  // 0xFFFF
    DWORD helpID;
    DWORD exStyle;
    DWORD style;
    WORD cDlgItems;
    SHORT x;
    SHORT y;
    SHORT cx;
    SHORT cy;
};
struct DialogItemExHead {
    DWORD helpID;
    DWORD exStyle;
    DWORD style;
    SHORT x;
    SHORT y;
    SHORT cx;
    SHORT cy;
    DWORD id;
};
#pragma pack(pop)

static_assert(sizeof(DialogTemplateExHead) == 26 && offsetof(DialogTemplateExHead, helpID) == 4 &&
              offsetof(DialogTemplateExHead, style) == 12 && offsetof(DialogTemplateExHead, cDlgItems) == 16 &&
              offsetof(DialogTemplateExHead, x) == 18 && offsetof(DialogTemplateExHead, cy) == 24);
static_assert(sizeof(DialogItemExHead) == 24 && offsetof(DialogItemExHead, style) == 8 &&
              offsetof(DialogItemExHead, x) == 12 && offsetof(DialogItemExHead, id) == 20);

// The ordinals of the system classes in a template's item class.
constexpr WORD kButtonOrdinal = 0x0080;
constexpr WORD kEditOrdinal = 0x0081;
constexpr WORD kStaticOrdinal = 0x0082;
constexpr WORD kListBoxOrdinal = 0x0083;
constexpr WORD kScrollBarOrdinal = 0x0084;
constexpr WORD kComboBoxOrdinal = 0x0085;

// The bytes of a template as they are put down: DWORD storage, so that the template starts
// aligned as a resource does, and `align` pads to the 4-byte boundary each item starts on.
class TemplateBytes {
public:
    void put(const void* p, size_t n) {
        storage_.resize((size_ + n + 3) / 4 + 1);
        std::memcpy(data() + size_, p, n);
        size_ += n;
    }
    void byte(BYTE b) { put(&b, 1); }
    void word(WORD w) { put(&w, 2); }
    void text(const std::u16string& s) {
        for (char16_t c : s) word(WORD(c));
        word(0);
    }
    void align() {
        while (size_ % 4) byte(0);
    }
    BYTE* data() { return reinterpret_cast<BYTE*>(storage_.data()); }
    const BYTE* data() const { return reinterpret_cast<const BYTE*>(storage_.data()); }
    size_t size() const { return size_; }

private:
    std::vector<DWORD> storage_{0};
    size_t size_ = 0;
};

}  // namespace plat::ui
