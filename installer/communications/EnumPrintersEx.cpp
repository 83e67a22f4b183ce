#include "EnumPrintersEx.h"

#include <windows.h>
#include <winspool.h>

#include <vector>

namespace {

// The spooler's level-2 answer for the flags; empty when it lists nothing or fails.
std::vector<BYTE> ListQueues(DWORD flags, WCHAR* server, DWORD& count) {
    DWORD needed = 0;
    count = 0;
    if (EnumPrintersW(flags, server, 2, nullptr, 0, &needed, &count) || GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return {};
    std::vector<BYTE> answer(needed);
    if (!EnumPrintersW(flags, server, 2, answer.data(), needed, &needed, &count)) {
        count = 0;
        answer.clear();
    }
    return answer;
}

// Each listed queue as a fresh record, filled by `fill`, inserted into the list; the count
// listed.
template <typename Fill>
int InsertQueues(CEnumListOfPrinters* list, DWORD flags, WCHAR* server, KEY_TYPE key, Fill fill) {
    DWORD count = 0;
    const std::vector<BYTE> answer = ListQueues(flags, server, count);
    const auto* queues = reinterpret_cast<const PRINTER_INFO_2W*>(answer.data());
    for (DWORD i = 0; i < count; ++i) {
        Printer record;
        CopyField(record.Name, queues[i].pPrinterName);
        CopyField(record.Port, queues[i].pPortName);
        CopyField(record.DriverName, queues[i].pDriverName);
        fill(record, queues[i]);
        if (list) list->InsertItem(key, &record);
    }
    return int(count);
}

}  // namespace

int CEnumPrintersEx::FindLocalPrinters(CEnumListOfPrinters* list, unsigned long flags, WCHAR* server, KEY_TYPE key) {
    m_key = key;
    return InsertQueues(list, DWORD(flags), server, key, [](Printer& record, const PRINTER_INFO_2W& queue) {
        CopyField(record.Parameters, queue.pParameters);
        CopyField(record.ShareName, queue.pShareName);
    });
}

int CEnumPrintersEx::FindNetworkPrinters(CEnumListOfPrinters* list) {
    return InsertQueues(list, PRINTER_ENUM_CONNECTIONS, nullptr, m_key, [](Printer& record, const PRINTER_INFO_2W& queue) {
        CopyField(record.ServerName, queue.pServerName);
    });
}
