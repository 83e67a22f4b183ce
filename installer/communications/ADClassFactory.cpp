#include "ADClassFactory.h"

#include "OperatingSystem.h"

namespace {

// The capability words of Windows 2000 and later, and of every NT-family Windows.
constexpr unsigned long long kUsbSystems = 0x01FE;
constexpr unsigned long long kNtSystems = 0x01FF;

bool Running(unsigned long long systems) {
    OperatingSystem os;
    return (os.GetCapabilities() & systems) != 0;
}

}  // namespace

CUSB* CADClassFactory::GetUSBObject() { return Running(kUsbSystems) ? new CUSB_2000 : nullptr; }

CParallel* CADClassFactory::GetParallelObject() { return Running(kNtSystems) ? new CParallel_NT_2000 : nullptr; }

CEnumPrintersEx* CADClassFactory::GetEnumerationObject() { return new CEnumPrintersEx; }

int CADClassFactory::IsUSB20() { return CUSB::RecordedUSB20RootHub() ? 1 : 0; }
