// The installer's rule for paths that come from its configuration documents or its language
// library: such a path names only what lies in the install folders. A relative path is joined to
// the folder its use joins it to and must stay at or below it; an absolute one must lie at or
// below one of the folders the caller names. A ".." that climbs out, a device path ("\\?\",
// "\\.\"), an alternate data stream and a drive-relative path ("C:name") are refused; a refused
// path counts as absent.
#pragma once

#include <windows.h>

#include "wtext.h"

namespace InstallPathRule {

// The path's normal form: backslashes, no "." or ".." parts, no doubled or trailing separator.
// False for a path the rule refuses whatever the folders (above), one that is not absolute, a
// part ending in a dot or a blank (Windows would drop them and name another file), or one that
// does not fit in `chars`.
bool NormalForm(const WCHAR* path, WCHAR* out, size_t chars);

// Whether the normal form `path` is `folder` or lies below it (parts compared without regard
// to case).
bool IsAtOrBelow(const WCHAR* path, const WCHAR* folder);

// The path's normal form into `out` when the rule accepts it: relative, joined to `base` and at
// or below it; absolute, at or below `base` or one of `roots` (a null-ended list of folders, may
// be null). False, `out` emptied, when it refuses.
bool Accept(const WCHAR* path, const WCHAR* base, const WCHAR* const* roots, WCHAR* out, size_t chars);

}  // namespace InstallPathRule
