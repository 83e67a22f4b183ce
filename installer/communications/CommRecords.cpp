// The records' resets and the bounded copies into their fields.
#include "CommRecords.h"

namespace CommunicationsLibrary {

Printer::Printer() { Reset(); }

void Printer::Reset() {
    WCHAR* texts[] = {IPAddress, MACAddress, DNSName,   SubnetMask, DefaultGateway, Name,
                      ServerName, Model,     Manufacturer, ShareName, ConnectionType, Port,
                      Parameters, PortName,  MonitorName, DriverName, Reserved17,   SysObjectID};
    for (WCHAR* t : texts) t[0] = 0;
    Reserved1 = Reserved2 = Reserved3 = Reserved4 = Reserved5 = Reserved6 = 0;
    HasHardDrive = 0;
}

PrinterToInstall::PrinterToInstall() { std::memset(this, 0, sizeof *this); }

}  // namespace CommunicationsLibrary

HostAttributes::HostAttributes() { std::memset(this, 0, sizeof *this); }
SXError::SXError() { std::memset(this, 0, sizeof *this); }
TagValue::TagValue() { std::memset(this, 0, sizeof *this); }
SimpleOID::SimpleOID() { std::memset(this, 0, sizeof *this); }

void CopyField(WCHAR* field, size_t units, const WCHAR* text) {
    if (!field || units == 0) return;
    size_t i = 0;
    if (text)
        for (; i + 1 < units && text[i]; ++i) field[i] = text[i];
    field[i] = 0;
}

void CopyFieldA(WCHAR* field, size_t units, const char* text) {
    if (!field || units == 0) return;
    size_t i = 0;
    if (text)
        for (; i + 1 < units && text[i]; ++i) field[i] = WCHAR(static_cast<unsigned char>(text[i]));
    field[i] = 0;
}

bool SameText(const WCHAR* a, const WCHAR* b) {
    if (!a || !b) return a == b;
    size_t i = 0;
    while (a[i] && a[i] == b[i]) ++i;
    return a[i] == b[i];
}
