// libFuzzer entry of the resource reader and what reads resources through it: the input is a
// module's compiled resource directory, put in place as this program's own (the one symbol the
// resource calls look for), and every resource it lists is asked for by its kind: strings
// loaded, dialogs made from their templates and destroyed, menus, bitmaps and icons loaded and
// freed, anything else found and sized (scripts/fuzz-ui-resources.sh).
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "win/resdir.h"
#include "winuser_resources.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define M714E_FUZZ_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define M714E_FUZZ_ASAN 1
#endif
#ifdef M714E_FUZZ_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

constexpr size_t kRoom = 1 << 18;

// Bytes past the input are made unreadable, so a read beyond the directory shows as one past
// a heap block would.
void fence(unsigned char* room, size_t used) {
#ifdef M714E_FUZZ_ASAN
    __asan_unpoison_memory_region(room, kRoom);
    __asan_poison_memory_region(room + used, kRoom - used);
#else
    (void)room;
    (void)used;
#endif
}

INT_PTR CALLBACK quietProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

// The resource's type or name as the calls take it: an id, or the directory's text (read here
// with its own bounds: the directory's names are the reader's to check, not this loop's).
std::u16string nameText(const unsigned char* blob, size_t size, uint32_t offset) {
    std::u16string text;
    for (size_t at = offset; at + 1 < size && text.size() < 64; at += 2) {
        char16_t c;
        std::memcpy(&c, blob + at, 2);
        if (!c) return text;
        text += c;
    }
    return {};
}

}  // namespace

extern "C" {
__attribute__((visibility("default"), aligned(16), used)) unsigned char m714e_resources[kRoom] = {};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < sizeof(plat::res::Header) || size > kRoom) return 0;
    std::memcpy(m714e_resources, data, size);
    // The size the module's blob was built with: the one thing a resource directory cannot be
    // wrong about, as its symbol's size says it.
    const uint32_t blobSize = uint32_t(size);
    std::memcpy(m714e_resources + offsetof(plat::res::Header, blobSize), &blobSize, 4);
    fence(m714e_resources, size);
    HINSTANCE self = GetModuleHandleW(nullptr);
    uint32_t count;
    std::memcpy(&count, m714e_resources + offsetof(plat::res::Header, entryCount), 4);
    const size_t listed = (size - sizeof(plat::res::Header)) / sizeof(plat::res::Entry);
    for (uint32_t i = 0; i < count && i < listed && i < 64; ++i) {
        plat::res::Entry e;
        std::memcpy(&e, m714e_resources + sizeof(plat::res::Header) + i * sizeof e, sizeof e);
        const std::u16string typeText = e.typeNameOffset ? nameText(m714e_resources, size, e.typeNameOffset) : u"";
        const std::u16string nameTextOf = e.nameOffset ? nameText(m714e_resources, size, e.nameOffset) : u"";
        if ((e.typeNameOffset && typeText.empty()) || (e.nameOffset && nameTextOf.empty())) continue;
        LPCWSTR type = e.typeNameOffset ? typeText.c_str() : MAKEINTRESOURCEW(e.typeId);
        LPCWSTR name = e.nameOffset ? nameTextOf.c_str() : MAKEINTRESOURCEW(e.nameId);
        if (HRSRC info = FindResourceExW(self, type, name, e.language)) {
            const DWORD bytes = SizeofResource(self, info);
            HGLOBAL held = LoadResource(self, info);
            const auto* first = static_cast<const volatile unsigned char*>(LockResource(held));
            if (first && bytes) (void)first[bytes - 1];  // the whole resource lies inside
        }
        if (e.typeNameOffset) continue;
        switch (e.typeId) {
        case 6:  // RT_STRING: the block's sixteen strings
            if (!e.nameOffset && e.nameId) {
                for (UINT k = 0; k < 16; ++k) {
                    WCHAR text[80];
                    (void)LoadStringW(self, (UINT(e.nameId) - 1) * 16 + k, text, 80);
                }
            }
            break;
        case 5:  // RT_DIALOG
            if (HWND dlg = CreateDialogParamW(self, name, nullptr, quietProc, 0)) (void)DestroyWindow(dlg);
            break;
        case 4:  // RT_MENU
            if (HMENU menu = LoadMenuW(self, name)) (void)DestroyMenu(menu);
            break;
        case 9:  // RT_ACCELERATOR
            if (HACCEL keys = LoadAcceleratorsW(self, name)) (void)DestroyAcceleratorTable(keys);
            break;
        case 2:  // RT_BITMAP
            if (HBITMAP bitmap = LoadBitmapW(self, name)) (void)DeleteObject(bitmap);
            break;
        case 14:  // RT_GROUP_ICON, at its first image's size and at the system's
            for (UINT load : {UINT(0), UINT(LR_DEFAULTSIZE)})
                if (HANDLE icon = LoadImageW(self, name, IMAGE_ICON, 0, 0, load)) (void)DestroyIcon(HICON(icon));
            break;
        default: break;
        }
    }
    fence(m714e_resources, kRoom);
    std::memset(m714e_resources, 0, size);
    return 0;
}
