// The job-control header and trailer psrender wraps around each PostScript job: the universal
// exit, the PJL lines (or the bare "@NAME=value" flavour), the device's job attribute items and
// the enter-language line, each line ending CR LF. Every value a line carries is cleaned of the
// bytes that could end the line or its quotes.
#pragma once

#include <windows.h>

#include "ps_output_buffer.h"

class JclContext;

// Job types the header tells the device.
enum JclJobType : int { kJclNormal = 0, kJclSecure = 1, kJclProof = 2, kJclDelayed = 3 };

int DecideJobType(const JclContext& context);
// False (nothing written) when a device mode is missing. `metafileFlag` is the handler's
// metafile-spooling flag, which changes nothing written.
BOOL WriteJobHeader(const JclContext& context, OutputBuffer* buffer, BOOL metafileFlag);
BOOL WriteJobTrailer(const JclContext& context, OutputBuffer* buffer);
