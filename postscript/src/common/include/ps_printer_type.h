// The printer's model number, asked of the model module by its PPD product name.
#pragma once

#include <windows.h>

// The model number of the printer's PPD "*Product" (question 1 of the model module). False, with
// one ERROR log line, when no model knows the product or the module cannot answer.
BOOL GetPrinterType(HANDLE printer, WORD* type);
