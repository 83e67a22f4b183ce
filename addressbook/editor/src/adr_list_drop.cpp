// The entry list's drag, drop and context menu rules.
#include "adr_list_drop.h"

namespace {

constexpr DWORD kEntryBits = 0x00FF0000, kGroupBits = 0xFF000000;
constexpr DWORD kFax = 0x00010000, kEmail = 0x00020000, kServer = 0x00040000, kPcFax = 0x00080000;

int Bits(DWORD v) {
    int n = 0;
    for (; v; v &= v - 1) ++n;
    return n;
}

DWORD Or(const DWORD* keys, int count) {
    DWORD all = 0;
    for (int i = 0; i < count; ++i) all |= keys[i];
    return all;
}

// The entry families and group families the OR of the keys holds.
DWORD Entries(DWORD all) { return all & kEntryBits; }
DWORD Groups(DWORD all) { return (all & kGroupBits) >> 8; }

}  // namespace

BOOL AdrCanStartDrag(const DWORD* keys, int count) {
    if (count <= 0) return FALSE;
    DWORD all = keys[0];
    for (int i = 1; i < count; ++i) {
        const DWORD next = all | keys[i];
        const DWORD groups = (next & kGroupBits) >> 24, entries = (next & kEntryBits) >> 16;
        if (Bits(groups) >= 2 || Bits(entries) >= 2 || (groups && entries && groups != entries)) return FALSE;
        all = next;
    }
    return TRUE;
}

BOOL AdrCanDropOnRow(const DWORD* keys, int count, DWORD targetKey) {
    if (count <= 0) return FALSE;
    const DWORD all = Or(keys, count);
    if (Groups(all)) return FALSE;
    DWORD accepted = 0;
    switch (targetKey & kGroupBits) {
    case DWORD(ADR_AIOFAX_GROUP) << 16:
    case DWORD(ADR_PCFAX_GROUP) << 16: accepted = kFax | kPcFax; break;
    case DWORD(ADR_AIOEMAIL_GROUP) << 16: accepted = kEmail; break;
    default: return FALSE;
    }
    return Entries(all) && !(Entries(all) & ~accepted);
}

BOOL AdrCanDropOnNode(const DWORD* keys, int count, int nodeKind, BOOL deviceRead) {
    if (count <= 0) return FALSE;
    if (!deviceRead && (nodeKind == ADR_VIEW_FAX || nodeKind == ADR_VIEW_EMAIL || nodeKind == ADR_VIEW_SERVER)) return FALSE;
    DWORD entries = 0, groups = 0;
    switch (nodeKind) {
    case ADR_VIEW_BOOKS: entries = kFax | kEmail | kServer | kPcFax, groups = kFax | kEmail | kPcFax; break;
    case ADR_VIEW_DEVICE: entries = kFax | kEmail | kServer, groups = kFax | kEmail; break;
    case ADR_VIEW_FAX: entries = kFax | kPcFax, groups = kFax; break;
    case ADR_VIEW_EMAIL: entries = groups = kEmail; break;
    case ADR_VIEW_SERVER: entries = kServer; break;
    case ADR_VIEW_PCFAX: entries = kFax | kPcFax, groups = kPcFax; break;
    default: return FALSE;
    }
    const DWORD all = Or(keys, count);
    return !(Entries(all) & ~entries) && !(Groups(all) & ~groups);
}

int AdrNodeAfterDrop(const DWORD* keys, int count, int nodeKind, int selectedKind) {
    if (selectedKind == ADR_VIEW_BOOKS) return 0;
    const DWORD all = Or(keys, count);
    if (nodeKind == ADR_VIEW_FAX && (all & kPcFax)) return ADR_VIEW_FAX;
    if (nodeKind == ADR_VIEW_PCFAX && (all & kFax)) return ADR_VIEW_PCFAX;
    return 0;
}

namespace {

const CAdrMember* FindEntry(const CAdrData& data, DWORD key) {
    const WORD id = WORD(key & 0xFFFF);
    switch (key & kEntryBits) {
    case kFax: return data.m_mapAioFax.Find(id);
    case kEmail: return data.m_mapAioEmail.Find(id);
    case kPcFax: return data.m_mapPcFax.Find(id);
    default: return nullptr;
    }
}

void GroupList(const CAdrData& data, DWORD family, AdrSelectionMenu& menu) {
    auto add = [&](const auto& map, WORD maxId) {
        for (WORD id = 1; id <= maxId; ++id)
            if (const auto* g = map.Find(id)) {
                (void)menu.groupIds.Add(id);
                (void)menu.groupNames.Add(g->GetName());
            }
    };
    menu.category = family;
    switch (family) {
    case kFax: add(data.m_mapAioFaxGroup, 6); break;
    case kEmail: add(data.m_mapAioEmailGroup, 10); break;
    case kPcFax: add(data.m_mapPcFaxGroup, 500); break;
    default: menu.category = 0; break;
    }
}

}  // namespace

void AdrBuildSelectionMenu(const CAdrData& data, const DWORD* keys, int count, AdrSelectionMenu& menu) {
    menu.entryIds.RemoveAll();
    menu.groupIds.RemoveAll();
    menu.groupNames.RemoveAll();
    menu.category = 0;
    menu.show = TRUE;
    menu.editEnabled = count == 1;
    menu.copyEnabled = TRUE;
    if (count <= 0) return;
    if (count == 1) {
        const DWORD family = keys[0] & kEntryBits;
        if (family == kFax || family == kEmail || family == kPcFax) {
            const CAdrMember* entry = FindEntry(data, keys[0]);
            if (!entry) {
                menu.show = FALSE;
                return;
            }
            (void)menu.entryIds.Add(entry->GetId());
            GroupList(data, family, menu);
        }
        return;
    }
    DWORD previous = 0;
    BOOL groupListAllowed = TRUE;
    for (int i = 0; i < count; ++i) {
        DWORD family = keys[i] & kEntryBits;
        if (family) {
            if (family != kServer) {
                const CAdrMember* entry = FindEntry(data, keys[i]);
                if (!entry) break;
                (void)menu.entryIds.Add(entry->GetId());
            }
        } else {
            family = keys[i] & kGroupBits;
            groupListAllowed = FALSE;
        }
        const bool faxPair = (previous == kFax && family == kPcFax) || (previous == kPcFax && family == kFax);
        if (previous && family != previous && !faxPair) menu.copyEnabled = groupListAllowed = FALSE;
        previous = family;
    }
    if (groupListAllowed) GroupList(data, previous, menu);
}

int AdrDragScrollStep(int hit, int topIndex, int rowsPerPage, int rowCount) {
    if (hit < 0) return 0;
    if (hit == topIndex) return topIndex > 0 ? -1 : 0;
    const int last = topIndex + rowsPerPage - 1;
    if (hit == last && last < rowCount - 1) return 1;
    return 0;
}
