// The calling process's administrator test and read-only file views.
#include <vector>

#include "drvservices.h"

int Token_IsAdmin() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return 0;
    // Most tokens' groups fit; a larger list is read again into the size the system names.
    std::vector<BYTE> groups(1024);
    DWORD needed = 0;
    BOOL got = GetTokenInformation(token, TokenGroups, groups.data(), DWORD(groups.size()), &needed);
    if (!got && GetLastError() == ERROR_INSUFFICIENT_BUFFER && needed > groups.size()) {
        groups.resize(needed);
        got = GetTokenInformation(token, TokenGroups, groups.data(), DWORD(groups.size()), &needed);
    }
    CloseHandle(token);
    if (!got) return 0;
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID admins = nullptr;
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                  &admins))
        return 0;
    const auto* list = reinterpret_cast<const TOKEN_GROUPS*>(groups.data());
    int admin = 0;
    for (DWORD i = 0; i < list->GroupCount && !admin; ++i)
        admin = EqualSid(list->Groups[i].Sid, admins) && (list->Groups[i].Attributes & SE_GROUP_ENABLED) ? 1 : 0;
    FreeSid(admins);
    return admin;
}

int File_MapRead(LPCWSTR path, FileMapping* record, const BYTE** view, DWORD* size) {
    if (!path || !record || !view) return 0;
    *record = FileMapping{};
    *view = nullptr;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    DWORD bytes = GetFileSize(file, nullptr);
    if (size) {
        if (bytes == INVALID_FILE_SIZE) {
            CloseHandle(file);
            return 0;
        }
        *size = bytes;
    }
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    CloseHandle(file);
    if (!mapping) return 0;
    void* mapped = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    CloseHandle(mapping);
    if (!mapped) return 0;
    record->view = static_cast<const BYTE*>(mapped);
    record->size = bytes;
    *view = record->view;
    return 1;
}

void File_Unmap(FileMapping* record) {
    if (!record || !record->view) return;
    UnmapViewOfFile(record->view);
    *record = FileMapping{};
}
