// The one place system code spells UTF-16 text: a literal macro and a string alias that are
// L"..." and std::wstring against Windows' own headers (WCHAR = wchar_t) and u"..." and
// std::u16string against the platform layer here (WCHAR = char16_t), so one source builds in both.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#if defined(_WIN32)
#define M714E_WTEXT_PASTE(s) L##s
#else
#define M714E_WTEXT_PASTE(s) u##s
#endif

// WTEXT("abc") is a const WCHAR[4] literal on both builds.
#define WTEXT(s) M714E_WTEXT_PASTE(s)

using WString = std::basic_string<WCHAR>;
using WStringView = std::basic_string_view<WCHAR>;
