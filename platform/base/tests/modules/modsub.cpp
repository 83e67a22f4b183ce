// Loads modules for the test from its own folder's point of view.
#include "modsub.h"

extern "C" HMODULE modsub_load(LPCWSTR name) { return LoadLibraryW(name); }
