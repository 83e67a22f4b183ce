// The probe entries of the BMP, PNG and GIF headers (the Sun raster one is
// RstReadSunras::private_header): each builds its format's header reader over a storage and
// answers the header, owned by the caller, when the storage holds the format. Data of another
// format is answered with none silently; damaged or unsupported data of the format is
// reported (and thrown by the default observer). The storage is left where the reader stopped.
#pragma once

#include "RstReadBMPHeader.h"
#include "RstReadCALSRasterHeader.h"
#include "RstReadEdmicsHeader.h"
#include "RstReadGIFHeader.h"
#include "RstReadPNGHeader.h"

class InputStorage;

class RstReadBMP {
public:
    // Reports under "RstReadBMP".
    static RstReadBMPHeader* private_header(InputStorage* storage);
};

class RstReadPNG {
public:
    // Reports under "RstReadPNG"; the status is that of the header's PNG info record.
    static RstReadPNGHeader* private_header(InputStorage* storage);
};

class RstReadGIF23 {
public:
    // Reports under "RstReadGIF23::private_header()".
    static RstReadGIFHeader* private_header(InputStorage* storage);
};
