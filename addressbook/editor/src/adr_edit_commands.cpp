// The editing commands: snapshot, editor, store.
#include "adr_edit_commands.h"

#include "adr_dlg_entry.h"
#include "adr_dlg_group.h"
#include "contactbook_edit_resource.h"

namespace {

// The editor of an entry or group run on a copy of the object, the store after OK.
template <class E, class Dialog, class Store>
AdrEditResult EditEntry(CAdrHistory& history, const E& object, Store&& store) {
    CAdrData data;
    if (!history.CopyCurrentInto(&data)) return {};
    E before(object), working(object);
    Dialog dialog(&data, &working);
    if (dialog.DoModal() != IDOK) return {};
    CArray<WORD, WORD> groups;
    dialog.GetGroupIds(groups);
    return store(before, working, groups);
}

template <class G, class Dialog, class Store>
AdrEditResult EditGroup(CAdrHistory& history, const G& object, Store&& store) {
    CAdrData data;
    if (!history.CopyCurrentInto(&data)) return {};
    G before(object), working(object);
    Dialog dialog(&data, &working);
    if (dialog.DoModal() != IDOK) return {};
    return store(before, working);
}

template <class T> AdrEditResult Run(CAdrHistory& h, const T& object, int64_t now);

template <> AdrEditResult Run(CAdrHistory& h, const CAdrMemberAioFax& o, int64_t) {
    return EditEntry<CAdrMemberAioFax, CDlgAioFaxMember>(h, o, [&](auto& b, auto& a, auto& g) {
        return AdrStoreAioFaxEntry(h, b, a, g);
    });
}
template <> AdrEditResult Run(CAdrHistory& h, const CAdrMemberAioEmail& o, int64_t) {
    return EditEntry<CAdrMemberAioEmail, CDlgAioEmailMember>(h, o, [&](auto& b, auto& a, auto& g) {
        return AdrStoreAioEmailEntry(h, b, a, g);
    });
}
template <> AdrEditResult Run(CAdrHistory& h, const CAdrMemberPcFax& o, int64_t now) {
    return EditEntry<CAdrMemberPcFax, CDlgPcFaxMember>(h, o, [&](auto& b, auto& a, auto& g) {
        return AdrStorePcFaxEntry(h, b, a, g, now);
    });
}
template <> AdrEditResult Run(CAdrHistory& h, const CAdrGroupAioFax& o, int64_t) {
    return EditGroup<CAdrGroupAioFax, CDlgAioFaxEditGroup>(h, o, [&](auto& b, auto& a) { return AdrStoreAioFaxGroup(h, b, a); });
}
template <> AdrEditResult Run(CAdrHistory& h, const CAdrGroupAioEmail& o, int64_t) {
    return EditGroup<CAdrGroupAioEmail, CDlgAioEmailEditGroup>(h, o,
                                                               [&](auto& b, auto& a) { return AdrStoreAioEmailGroup(h, b, a); });
}
template <> AdrEditResult Run(CAdrHistory& h, const CAdrGroupPcFax& o, int64_t now) {
    return EditGroup<CAdrGroupPcFax, CDlgPcFaxGroup>(h, o, [&](auto& b, auto& a) { return AdrStorePcFaxGroup(h, b, a, now); });
}

template <class T> AdrEditResult RunNew(CAdrHistory& h, WORD id, int64_t now) {
    T object;
    object.SetId(id);
    return Run(h, object, now);
}

}  // namespace

AdrEditResult AdrCommandNew(CAdrHistory& history, WORD category, int configIdMode, int64_t now) {
    const CAdrData* current = history.GetCurrent();
    CAdrData empty;
    const int id = AdrNewObjectId(current ? *current : empty, category, configIdMode);
    if (id < 1) {
        (void)AfxMessageBox(IDS_DATA_LIMIT, MB_OK);
        return {};
    }
    try {
        switch (category) {
        case ADR_AIOFAX_MEMBER: return RunNew<CAdrMemberAioFax>(history, WORD(id), now);
        case ADR_AIOEMAIL_MEMBER: return RunNew<CAdrMemberAioEmail>(history, WORD(id), now);
        case ADR_PCFAX_MEMBER: return RunNew<CAdrMemberPcFax>(history, WORD(id), now);
        case ADR_AIOFAX_GROUP: return RunNew<CAdrGroupAioFax>(history, WORD(id), now);
        case ADR_AIOEMAIL_GROUP: return RunNew<CAdrGroupAioEmail>(history, WORD(id), now);
        case ADR_PCFAX_GROUP: return RunNew<CAdrGroupPcFax>(history, WORD(id), now);
        default: return {};
        }
    } catch (int) {
        return {};
    }
}

AdrEditResult AdrCommandEdit(CAdrHistory& history, DWORD key, int64_t now) {
    const CAdrData* current = history.GetCurrent();
    if (!current) return {};
    const WORD id = WORD(key & 0xFFFF);
    try {
        switch (WORD(key >> 16)) {
        case ADR_AIOFAX_MEMBER:
            if (const auto* o = current->m_mapAioFax.Find(id)) return Run(history, CAdrMemberAioFax(*o), now);
            break;
        case ADR_AIOEMAIL_MEMBER:
            if (const auto* o = current->m_mapAioEmail.Find(id)) return Run(history, CAdrMemberAioEmail(*o), now);
            break;
        case ADR_PCFAX_MEMBER:
            if (const auto* o = current->m_mapPcFax.Find(id)) return Run(history, CAdrMemberPcFax(*o), now);
            break;
        case ADR_AIOFAX_GROUP:
            if (const auto* o = current->m_mapAioFaxGroup.Find(id)) return Run(history, CAdrGroupAioFax(*o), now);
            break;
        case ADR_AIOEMAIL_GROUP:
            if (const auto* o = current->m_mapAioEmailGroup.Find(id)) return Run(history, CAdrGroupAioEmail(*o), now);
            break;
        case ADR_PCFAX_GROUP:
            if (const auto* o = current->m_mapPcFaxGroup.Find(id)) return Run(history, CAdrGroupPcFax(*o), now);
            break;
        default: break;
        }
    } catch (int) {
    }
    return {};
}

AdrEditResult AdrCommandDelete(CAdrHistory& history, const DWORD* keys, int count) {
    if (count <= 0 || AfxMessageBox(IDS_ASK_DELETE, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) return {};
    return AdrDeleteRows(history, keys, count);
}
