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

}  // namespace plat::ui
