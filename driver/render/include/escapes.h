// The renderer's escape entry: the standard escapes applications send, and the private codes
// by which the user-interface half hands each job's device mode, printer data and job blocks
// over and asks about the page's overlays.
#pragma once

#include <windows.h>
#include <winddi.h>

struct DrvPdev;

#include "private_escapes.h"

ULONG Drv_Escape(SURFOBJ* surface, ULONG code, ULONG inSize, PVOID in, ULONG outSize, PVOID out);
