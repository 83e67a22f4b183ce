// The download-font list.
#include "download_fonts.h"
