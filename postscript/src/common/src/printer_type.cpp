// The printer type of a print queue: its PPD product name asked of the model module. Kept with
// the common library because the private device mode's defaults need it as the sheets do.
#include "ps_printer_type.h"

#include "ps_core.h"
#include "ps_driverfiles.h"
#include "ps_model.h"

namespace {

constexpr char kPsSource[] = "src\\ui\\uicntrl";

}  // namespace

BOOL GetPrinterType(HANDLE printer, WORD* type) {
    if (!type) return FALSE;
    char product[65] = {};
    DWORD size = sizeof product;
    WORD found = 0;
    if (!GetPpdProduct(printer, product, &size) ||
        !CallModelFunction(TZPS_PSEXTRAS_GETPRINTERTYPE, 0, reinterpret_cast<ULONG_PTR>(product),
                           reinterpret_cast<ULONG_PTR>(&found)) ||
        found == 0) {
        PS_LOG(kPsLogError, "Not support TZPS_PSEXTRAS_GETPRINTERTYPE. szProductName=[%s]", product);
        return FALSE;
    }
    *type = found;
    return TRUE;
}
