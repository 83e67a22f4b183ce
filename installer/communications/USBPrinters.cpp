#include "USBPrinters.h"

CUSB::~CUSB() = default;
CUSB_2000::~CUSB_2000() = default;
