// Texts in the fixed-width buffers the installer programs keep them in: a copy is cut to fit,
// silently, and always terminated.
#pragma once

#include <windows.h>

#include <cstddef>

#include "wtext.h"

namespace MiscText {

// Copies src into dst of `chars` characters; true when it fitted whole.
bool Copy(WCHAR* dst, size_t chars, const WCHAR* src);
// The first `count` characters of src (fewer when it is shorter).
bool CopyPart(WCHAR* dst, size_t chars, const WCHAR* src, size_t count);
// Appends src to the text in dst.
bool Append(WCHAR* dst, size_t chars, const WCHAR* src);
// folder, a backslash unless the folder ends in one, and name; true when it fitted whole.
bool Join(WCHAR* dst, size_t chars, const WCHAR* folder, const WCHAR* name);
// Equal texts, character by character.
bool Same(const WCHAR* a, const WCHAR* b);
size_t Length(const WCHAR* s);
// The text as a tooltip shows it: with stripMnemonics a single '&' is dropped and "&&" becomes
// one '&'. dst must hold the text whole.
void CopyTip(WCHAR* dst, const WCHAR* src, bool stripMnemonics);

}  // namespace MiscText
