// Whether a name taken from outside (a cabinet's entry, a mapping's value) stays inside the
// folder it is joined to: relative, without a drive and without a ".." component.
#pragma once

#include <windows.h>

inline bool StaysInsideFolder(const WCHAR* name) {
    if (name == nullptr || name[0] == 0 || name[0] == '\\' || name[0] == '/') return false;
    int start = 0;
    for (int i = 0;; ++i) {
        const WCHAR c = name[i];
        if (c == ':') return false;
        if (c == '\\' || c == '/' || c == 0) {
            if (i - start == 2 && name[start] == '.' && name[start + 1] == '.') return false;
            if (c == 0) return true;
            start = i + 1;
        }
    }
}
