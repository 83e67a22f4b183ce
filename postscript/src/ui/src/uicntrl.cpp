// The plug-in's warning box, with its texts from the resource module, and the model's text-field
// limits over the plug-in's own.
#include "ps_uicntrl.h"

#include <winuser.h>

#include <cstring>

namespace {

// The longest text a box shows; a longer string is cut.
constexpr int kBoxTextChars = 1024;
constexpr int kCaptionChars = 256;

}  // namespace

int UiMessageBox(HWND owner, const WCHAR* text, UINT type) {
    if (!text) return 0;
    const HMODULE resources = GetModelModule();
    if (!resources) return 0;
    WCHAR caption[kCaptionChars] = {};
    if (LoadStringW(resources, kPsStrWarningCaption, caption, kCaptionChars) <= 0) return 0;
    WCHAR loaded[kBoxTextChars + 1] = {};
    if (IS_INTRESOURCE(text)) {
        if (LoadStringW(resources, UINT(reinterpret_cast<ULONG_PTR>(text)), loaded, kBoxTextChars + 1) <= 0) return 0;
        text = loaded;
    }
    return MessageBoxW(owner, text, caption, type);
}

void ApplyModelFieldLimits(WORD printerType, FieldLimitRow* table) {
    if (!table) return;
    const FieldLimitRow* model = nullptr;
    if (!CallModelFunction(OUPF_FUNCID_GETUIFIELDLIMITS, printerType, 0, reinterpret_cast<ULONG_PTR>(&model)) || !model)
        return;
    for (const FieldLimitRow* m = model; m->id != 0; ++m)
        for (FieldLimitRow* row = table; row->id != 0; ++row)
            if (row->id == m->id) std::memcpy(row, m, sizeof *row);
}
