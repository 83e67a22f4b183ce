// What the shell's module shares between its objects: the count of live objects, and the
// creation of each class's object for the class factory.
#pragma once

#include <objbase.h>

#include <atomic>
#include <string>

namespace plat::shell32 {

// Objects alive, which DllCanUnloadNow asks about.
std::atomic<long>& liveObjects();

HRESULT createShellLink(REFIID riid, void** ppv);
HRESULT createInternetShortcut(REFIID riid, void** ppv);

// The path a Save was asked for, or the remembered one for null; empty when there is none.
// Remembers the given path when `remember` is set.
std::u16string savePath(LPCOLESTR asked, BOOL remember, std::u16string& remembered);
// The text in memory of the task allocator, which the caller frees: S_OK, S_FALSE with null
// for an empty text.
HRESULT taskCopy(const std::u16string& text, LPOLESTR* out);

}  // namespace plat::shell32
