// The Windows interfaces the suite's own code is written against, as this platform layer
// provides them. Each area has its own header under win/; this one gathers them.
#pragma once

#include "win/types.h"
#include "win/errors.h"
#include "win/guid.h"
#include "win/kernel.h"
#if __has_include("win/text.h")
#include "win/text.h"
#endif
#if __has_include("win/module.h")
#include "win/module.h"
#endif
#if __has_include("win/paths.h")
#include "win/paths.h"
#endif
#if __has_include("win/files.h")
#include "win/files.h"
#endif
#if __has_include("win/profile.h")
#include "win/profile.h"
#endif
#if __has_include("win/atom.h")
#include "win/atom.h"
#endif
#if __has_include("win/sync.h")
#include "win/sync.h"
#endif
#if __has_include("win/process.h")
#include "win/process.h"
#endif
#if __has_include("win/clock.h")
#include "win/clock.h"
#endif
#if __has_include("win/memory.h")
#include "win/memory.h"
#endif
#if __has_include("win/debug.h")
#include "win/debug.h"
#endif
#if __has_include("win/resource.h")
#include "win/resource.h"
#endif
#if __has_include("win/message.h")
#include "win/message.h"
#endif
#if __has_include("win/locale.h")
#include "win/locale.h"
#endif
#if __has_include("win/version.h")
#include "win/version.h"
#endif
#if __has_include("win/fileversion.h")
#include "win/fileversion.h"
#endif
#if __has_include("win/filemap.h")
#include "win/filemap.h"
#endif
#if __has_include("win/security.h")
#include "win/security.h"
#endif
#if __has_include("win/actctx.h")
#include "win/actctx.h"
#endif
#if __has_include(<winreg.h>)
#include <winreg.h>
#endif
