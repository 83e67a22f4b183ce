// The document's content changes over the edit history.
#include "adr_edit_ops.h"

#include "contactbook_edit_resource.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kNameLimit = 32;

std::vector<WORD> Sorted(const CArray<WORD, WORD>& ids) {
    std::vector<WORD> v;
    for (INT_PTR i = 0; i < ids.GetSize(); ++i) v.push_back(ids[i]);
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

bool Chosen(const CArray<WORD, WORD>& ids, WORD id) {
    for (INT_PTR i = 0; i < ids.GetSize(); ++i)
        if (ids[i] == id) return true;
    return false;
}

// Ends the open step: stored when something changed.
AdrEditResult Finish(CAdrHistory& history, AdrEditResult result) {
    result.stored = history.EndEdit(nullptr);
    if (!result.stored) result.device = result.pcfax = FALSE;
    return result;
}

// The shared body of the entry routines: E the entry class, G its group class.
template <class E, class G, class PutEntry, class PutGroup, class GroupMap>
AdrEditResult StoreEntry(CAdrHistory& history, const E& before, const E& after, const CArray<WORD, WORD>& groupIds,
                         WORD entryCategory, WORD maxGroup, GroupMap groupMap, PutEntry putEntry, PutGroup putGroup,
                         bool pcfax, int64_t now) {
    AdrEditResult result;
    const CAdrData* current = history.GetCurrent();
    if (!current) return result;
    CArray<WORD, WORD> held;
    AdrGroupsOfEntry(*current, entryCategory, before.GetId(), held);
    if (after.IsEqual(&before) && Sorted(held) == Sorted(groupIds)) return result;
    if (!history.BeginEdit()) return result;
    (void)putEntry(&after);
    const WORD id = after.GetId();
    const WORD limit = AdrMemberLimit(WORD(entryCategory << 8));
    for (WORD g = 1; g <= maxGroup; ++g) {
        const G* stored = groupMap(*history.GetWork()).Find(g);
        if (!stored) continue;
        G group(*stored);
        const bool was = group.RemoveMember(id) != FALSE;
        const bool chosen = Chosen(groupIds, g);
        if (chosen && group.GetMemberCount() < limit) group.AddMember(id);
        if (was != chosen) {
            // A full group that could not take the entry keeps its time.
            if (pcfax && was != (group.IsMember(id) != FALSE))
                static_cast<CAdrGroupPcFax&>(static_cast<CAdrGroup&>(group)).m_tUpdated = now;
            (void)putGroup(&group);
        }
    }
    if (!pcfax && id != before.GetId() && before.GetId() != 0) (void)history.RemoveItem(entryCategory, before.GetId());
    result.device = !pcfax;
    result.pcfax = pcfax;
    return Finish(history, result);
}

template <class G, class E, class PutGroup, class PutEntry, class EntryMap>
AdrEditResult StoreGroup(CAdrHistory& history, const G& before, const G& after, WORD groupCategory, EntryMap entryMap,
                         PutGroup putGroup, PutEntry putEntry, bool pcfax, int64_t now) {
    AdrEditResult result;
    if (after.IsEqual(&before) || !history.BeginEdit()) return result;
    (void)putGroup(&after);
    CArray<WORD, WORD> changed;
    before.DiffMembers(&after, changed);
    for (INT_PTR i = 0; i < changed.GetSize(); ++i) {
        const E* stored = entryMap(*history.GetWork()).Find(changed[i]);
        if (!stored) continue;
        E entry(*stored);
        if (pcfax) static_cast<CAdrMemberPcFax&>(static_cast<CAdrMember&>(entry)).m_tUpdated = now;
        (void)putEntry(&entry);
    }
    if (!pcfax && after.GetId() != before.GetId() && before.GetId() != 0) (void)history.RemoveItem(groupCategory, before.GetId());
    result.device = !pcfax;
    result.pcfax = pcfax;
    return Finish(history, result);
}

bool IsPcFax(WORD category) { return category == ADR_PCFAX_MEMBER || category == ADR_PCFAX_GROUP; }

int IdMode(WORD category, int configIdMode) { return IsPcFax(category) || configIdMode != 2 ? 0 : 1; }

}  // namespace

int AdrNewObjectId(const CAdrData& data, WORD category, int configIdMode) {
    return data.GetFreeId(IdMode(category, configIdMode), category);
}

void AdrGroupsOfEntry(const CAdrData& data, WORD entryCategory, WORD id, CArray<WORD, WORD>& out) {
    auto scan = [&](const auto& map, WORD maxGroup) {
        for (WORD g = 1; g <= maxGroup; ++g)
            if (const auto* group = map.Find(g); group && group->IsMember(id)) (void)out.Add(g);
    };
    switch (entryCategory) {
    case ADR_AIOFAX_MEMBER: scan(data.m_mapAioFaxGroup, 6); break;
    case ADR_AIOEMAIL_MEMBER: scan(data.m_mapAioEmailGroup, 10); break;
    case ADR_PCFAX_MEMBER: scan(data.m_mapPcFaxGroup, 500); break;
    default: break;
    }
}

AdrEditResult AdrStoreAioFaxEntry(CAdrHistory& h, const CAdrMemberAioFax& before, const CAdrMemberAioFax& after,
                                  const CArray<WORD, WORD>& groupIds) {
    return StoreEntry<CAdrMemberAioFax, CAdrGroupAioFax>(
        h, before, after, groupIds, ADR_AIOFAX_MEMBER, 6, [](CAdrData& d) -> auto& { return d.m_mapAioFaxGroup; },
        [&](const CAdrMemberAioFax* e) { return h.PutAioFaxMember(e); },
        [&](const CAdrGroupAioFax* g) { return h.PutAioFaxGroup(g); }, false, 0);
}

AdrEditResult AdrStoreAioEmailEntry(CAdrHistory& h, const CAdrMemberAioEmail& before, const CAdrMemberAioEmail& after,
                                    const CArray<WORD, WORD>& groupIds) {
    return StoreEntry<CAdrMemberAioEmail, CAdrGroupAioEmail>(
        h, before, after, groupIds, ADR_AIOEMAIL_MEMBER, 10, [](CAdrData& d) -> auto& { return d.m_mapAioEmailGroup; },
        [&](const CAdrMemberAioEmail* e) { return h.PutAioEmailMember(e); },
        [&](const CAdrGroupAioEmail* g) { return h.PutAioEmailGroup(g); }, false, 0);
}

AdrEditResult AdrStorePcFaxEntry(CAdrHistory& h, const CAdrMemberPcFax& before, const CAdrMemberPcFax& after,
                                 const CArray<WORD, WORD>& groupIds, int64_t now) {
    return StoreEntry<CAdrMemberPcFax, CAdrGroupPcFax>(
        h, before, after, groupIds, ADR_PCFAX_MEMBER, 500, [](CAdrData& d) -> auto& { return d.m_mapPcFaxGroup; },
        [&](const CAdrMemberPcFax* e) { return h.PutPcFaxMember(e); },
        [&](const CAdrGroupPcFax* g) { return h.PutPcFaxGroup(g); }, true, now);
}

AdrEditResult AdrStoreAioFaxGroup(CAdrHistory& h, const CAdrGroupAioFax& before, const CAdrGroupAioFax& after) {
    return StoreGroup<CAdrGroupAioFax, CAdrMemberAioFax>(
        h, before, after, ADR_AIOFAX_GROUP, [](CAdrData& d) -> auto& { return d.m_mapAioFax; },
        [&](const CAdrGroupAioFax* g) { return h.PutAioFaxGroup(g); },
        [&](const CAdrMemberAioFax* e) { return h.PutAioFaxMember(e); }, false, 0);
}

AdrEditResult AdrStoreAioEmailGroup(CAdrHistory& h, const CAdrGroupAioEmail& before, const CAdrGroupAioEmail& after) {
    return StoreGroup<CAdrGroupAioEmail, CAdrMemberAioEmail>(
        h, before, after, ADR_AIOEMAIL_GROUP, [](CAdrData& d) -> auto& { return d.m_mapAioEmail; },
        [&](const CAdrGroupAioEmail* g) { return h.PutAioEmailGroup(g); },
        [&](const CAdrMemberAioEmail* e) { return h.PutAioEmailMember(e); }, false, 0);
}

AdrEditResult AdrStorePcFaxGroup(CAdrHistory& h, const CAdrGroupPcFax& before, const CAdrGroupPcFax& after, int64_t now) {
    return StoreGroup<CAdrGroupPcFax, CAdrMemberPcFax>(
        h, before, after, ADR_PCFAX_GROUP, [](CAdrData& d) -> auto& { return d.m_mapPcFax; },
        [&](const CAdrGroupPcFax* g) { return h.PutPcFaxGroup(g); },
        [&](const CAdrMemberPcFax* e) { return h.PutPcFaxMember(e); }, true, now);
}

AdrEditResult AdrDeleteRows(CAdrHistory& history, const DWORD* keys, int count) {
    AdrEditResult result;
    bool open = false;
    for (int i = 0; i < count; ++i) {
        const WORD category = WORD(keys[i] >> 16), id = WORD(keys[i] & 0xFFFF);
        if (!open) {
            if (!history.BeginEdit()) return result;
            open = true;
        }
        if (!history.GetWork() || !history.GetWork()->Has(category, id)) continue;
        if (!history.RemoveItem(category, id)) continue;
        (IsPcFax(category) ? result.pcfax : result.device) = TRUE;
    }
    if (!open) return result;
    return Finish(history, result);
}

void AdrClipboard::Clear() {
    objects.ClearCategory(ADR_MASK_ALL);
    snapshot.ClearCategory(ADR_MASK_ALL);
}

BOOL AdrCopyRows(const CAdrHistory& history, const DWORD* keys, int count, AdrClipboard& clipboard) {
    const CAdrData* current = history.GetCurrent();
    if (!current) return FALSE;
    try {
        for (WORD category : {ADR_AIOFAX_MEMBER, ADR_AIOEMAIL_MEMBER, ADR_AIOSERVER_MEMBER, ADR_PCFAX_MEMBER,
                              ADR_AIOFAX_GROUP, ADR_AIOEMAIL_GROUP, ADR_PCFAX_GROUP}) {
            clipboard.objects.ClearCategory(category);
            clipboard.snapshot.ClearCategory(category);
        }
        CAdrData::CopyCategories(&clipboard.snapshot, current, ADR_MASK_ALL);
        for (int i = 0; i < count; ++i) {
            const WORD category = WORD(keys[i] >> 16), id = WORD(keys[i] & 0xFFFF);
            CAdrData& o = clipboard.objects;
            switch (category) {
            case ADR_AIOFAX_MEMBER:
                if (const auto* e = current->m_mapAioFax.Find(id)) (void)o.PutAioFaxMember(e);
                break;
            case ADR_AIOEMAIL_MEMBER:
                if (const auto* e = current->m_mapAioEmail.Find(id)) (void)o.PutAioEmailMember(e);
                break;
            case ADR_AIOSERVER_MEMBER:
                if (const auto* e = current->m_mapAioServer.Find(id)) (void)o.PutAioServerMember(e, nullptr);
                break;
            case ADR_PCFAX_MEMBER:
                if (const auto* e = current->m_mapPcFax.Find(id)) (void)o.PutPcFaxMember(e);
                break;
            case ADR_AIOFAX_GROUP:
                if (const auto* g = current->m_mapAioFaxGroup.Find(id)) (void)o.PutAioFaxGroup(g);
                break;
            case ADR_AIOEMAIL_GROUP:
                if (const auto* g = current->m_mapAioEmailGroup.Find(id)) (void)o.PutAioEmailGroup(g);
                break;
            case ADR_PCFAX_GROUP:
                if (const auto* g = current->m_mapPcFaxGroup.Find(id)) (void)o.PutPcFaxGroup(g);
                break;
            default: break;
            }
        }
    } catch (int) {
        return FALSE;
    }
    return TRUE;
}

CString AdrCutName(const CString& text, int count) {
    if (text.GetLength() <= count) return text;
    int cut = count;
    // A high surrogate left last would lose its pair.
    if (cut > 0 && text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF) --cut;
    return text.Left(cut);
}

CString AdrCopyNameCandidate(const CString& name, int n) {
    CString candidate;
    if (n == 0) candidate.Format(UINT(IDS_COPY_NAME), name.GetString());
    else candidate.Format(UINT(IDS_COPY_NAME_N), n, name.GetString());
    return AdrCutName(candidate, kNameLimit);
}

namespace {

// The source's entries and groups of one kind pasted under new ids of the target categories.
struct PasteKind {
    WORD sourceEntry, sourceGroup;  // 0: none of that kind
    WORD targetEntry, targetGroup;
};

template <class Map> bool NameTaken(const Map& map, const CString& name) {
    POSITION pos = map.GetStartPosition();
    while (pos) {
        WORD id = 0;
        decltype(map.Find(0)) object = nullptr;
        map.GetNextAssoc(pos, id, object);
        if (object && object->GetName() == name) return true;
    }
    return false;
}

int CountOf(const CAdrData& data, WORD category) { return category ? data.Count(category) : 0; }

}  // namespace

AdrEditResult AdrPaste(CAdrHistory& history, const AdrClipboard& clip, int viewKind, int configIdMode, int64_t now) {
    AdrEditResult result;
    const CAdrData& src = clip.objects;
    auto has = [&](WORD category) { return src.Count(category) > 0; };
    const bool pcfax = has(ADR_PCFAX_MEMBER) || has(ADR_PCFAX_GROUP), fax = has(ADR_AIOFAX_MEMBER) || has(ADR_AIOFAX_GROUP),
               email = has(ADR_AIOEMAIL_MEMBER) || has(ADR_AIOEMAIL_GROUP), server = has(ADR_AIOSERVER_MEMBER);
    const PasteKind kPcFax{ADR_PCFAX_MEMBER, ADR_PCFAX_GROUP, ADR_PCFAX_MEMBER, ADR_PCFAX_GROUP};
    const PasteKind kFax{ADR_AIOFAX_MEMBER, ADR_AIOFAX_GROUP, ADR_AIOFAX_MEMBER, ADR_AIOFAX_GROUP};
    const PasteKind kEmail{ADR_AIOEMAIL_MEMBER, ADR_AIOEMAIL_GROUP, ADR_AIOEMAIL_MEMBER, ADR_AIOEMAIL_GROUP};
    const PasteKind kServer{ADR_AIOSERVER_MEMBER, 0, ADR_AIOSERVER_MEMBER, 0};
    const PasteKind kPcFaxAsFax{ADR_PCFAX_MEMBER, 0, ADR_AIOFAX_MEMBER, 0};
    const PasteKind kFaxAsPcFax{ADR_AIOFAX_MEMBER, 0, ADR_PCFAX_MEMBER, 0};
    const PasteKind* kind = nullptr;
    switch (viewKind) {
    case ADR_VIEW_BOOKS: kind = pcfax ? &kPcFax : fax ? &kFax : email ? &kEmail : server ? &kServer : nullptr; break;
    case ADR_VIEW_DEVICE: kind = fax ? &kFax : email ? &kEmail : server ? &kServer : nullptr; break;
    case ADR_VIEW_FAX: kind = fax ? &kFax : has(ADR_PCFAX_MEMBER) ? &kPcFaxAsFax : nullptr; break;
    case ADR_VIEW_EMAIL: kind = email ? &kEmail : nullptr; break;
    case ADR_VIEW_SERVER: kind = server ? &kServer : nullptr; break;
    case ADR_VIEW_PCFAX: kind = pcfax ? &kPcFax : has(ADR_AIOFAX_MEMBER) ? &kFaxAsPcFax : nullptr; break;
    default: break;
    }
    if (!kind || !history.GetCurrent()) return result;
    const CAdrData& current = *history.GetCurrent();
    const int entryMode = IdMode(kind->targetEntry, configIdMode);
    const int groupMode = kind->targetGroup ? IdMode(kind->targetGroup, configIdMode) : 0;
    // A paste that does not fit is no step at all: checked before anything is stored.
    if (current.CountFreeIds(entryMode, kind->targetEntry) < CountOf(src, kind->sourceEntry) ||
        (kind->targetGroup && current.CountFreeIds(groupMode, kind->targetGroup) < CountOf(src, kind->sourceGroup))) {
        result.message = IDS_DATA_LIMIT;
        return result;
    }
    if (!history.BeginEdit()) return result;
    CAdrData& work = *history.GetWork();
    const bool toPcFax = IsPcFax(kind->targetEntry);
    auto pcfaxName = [&](const CString& name, bool group) {
        return AdrUniqueCopyName(name, [&](const CString& c) {
            return group ? NameTaken(work.m_mapPcFaxGroup, c) : NameTaken(work.m_mapPcFax, c);
        });
    };
    const WORD maxSource = AdrMaxId(kind->sourceEntry);
    for (WORD id = 1; id <= maxSource; ++id) {
        switch (kind->sourceEntry) {
        case ADR_AIOFAX_MEMBER:
            if (const auto* e = src.m_mapAioFax.Find(id)) {
                if (toPcFax) {
                    CAdrMemberPcFax p;
                    p.m_strName = pcfaxName(e->GetName(), false);
                    p.m_strNumber = e->GetNumber();
                    p.m_tUpdated = now;
                    if (history.AssignPcFaxId(&p)) (void)history.PutPcFaxMember(&p);
                } else {
                    CAdrMemberAioFax f(*e);
                    if (history.AssignAioFaxId(&f, entryMode)) (void)history.PutAioFaxMember(&f);
                }
            }
            break;
        case ADR_AIOEMAIL_MEMBER:
            if (const auto* e = src.m_mapAioEmail.Find(id)) {
                CAdrMemberAioEmail m(*e);
                if (history.AssignAioEmailId(&m, entryMode)) (void)history.PutAioEmailMember(&m);
            }
            break;
        case ADR_AIOSERVER_MEMBER:
            if (const auto* e = src.m_mapAioServer.Find(id)) {
                CAdrMemberAioServer s(*e);
                if (history.AssignAioServerId(&s, entryMode)) (void)history.PutAioServerMember(&s, nullptr);
            }
            break;
        case ADR_PCFAX_MEMBER:
            if (const auto* e = src.m_mapPcFax.Find(id)) {
                if (toPcFax) {
                    CAdrMemberPcFax p(*e);
                    p.m_strName = pcfaxName(e->GetName(), false);
                    p.m_tUpdated = now;
                    if (history.AssignPcFaxId(&p)) (void)history.PutPcFaxMember(&p);
                } else {
                    CAdrMemberAioFax f;
                    f.m_strName = e->GetName();
                    f.m_strNumber = e->GetNumber();
                    if (history.AssignAioFaxId(&f, entryMode)) (void)history.PutAioFaxMember(&f);
                }
            }
            break;
        default: break;
        }
    }
    // A member stays only while its entry is what it was when the group was copied.
    auto keepMembers = [&](CAdrGroup& g, auto& liveMap, const auto& copiedMap) {
        CArray<WORD, WORD> drop;
        POSITION pos = g.m_mapMembers.GetStartPosition();
        while (pos) {
            WORD member = 0;
            int mark = 0;
            g.m_mapMembers.GetNextAssoc(pos, member, mark);
            const auto* live = liveMap.Find(member);
            const auto* copied = copiedMap.Find(member);
            if (!live || !copied || !live->IsEqual(copied)) (void)drop.Add(member);
        }
        for (INT_PTR i = 0; i < drop.GetSize(); ++i) (void)g.RemoveMember(drop[i]);
    };
    const WORD maxGroup = kind->sourceGroup ? AdrMaxId(kind->sourceGroup) : 0;
    for (WORD id = 1; id <= maxGroup; ++id) {
        switch (kind->sourceGroup) {
        case ADR_AIOFAX_GROUP:
            if (const auto* s = src.m_mapAioFaxGroup.Find(id)) {
                CAdrGroupAioFax g(*s);
                keepMembers(g, work.m_mapAioFax, clip.snapshot.m_mapAioFax);
                if (history.AssignAioFaxGroupId(&g, groupMode)) (void)history.PutAioFaxGroup(&g);
            }
            break;
        case ADR_AIOEMAIL_GROUP:
            if (const auto* s = src.m_mapAioEmailGroup.Find(id)) {
                CAdrGroupAioEmail g(*s);
                keepMembers(g, work.m_mapAioEmail, clip.snapshot.m_mapAioEmail);
                if (history.AssignAioEmailGroupId(&g, groupMode)) (void)history.PutAioEmailGroup(&g);
            }
            break;
        case ADR_PCFAX_GROUP:
            if (const auto* s = src.m_mapPcFaxGroup.Find(id)) {
                CAdrGroupPcFax g(*s);
                keepMembers(g, work.m_mapPcFax, clip.snapshot.m_mapPcFax);
                g.m_strName = pcfaxName(s->GetName(), true);
                g.m_tUpdated = now;
                if (history.AssignPcFaxGroupId(&g)) (void)history.PutPcFaxGroup(&g);
            }
            break;
        default: break;
        }
    }
    (toPcFax ? result.pcfax : result.device) = TRUE;
    return Finish(history, result);
}

AdrEditResult AdrAddMembers(CAdrHistory& history, const AdrClipboard& source, DWORD groupKey) {
    AdrEditResult result;
    const WORD groupCategory = WORD(groupKey >> 16), groupId = WORD(groupKey & 0xFFFF);
    const WORD entryCategory = WORD(groupCategory >> 8);
    const CAdrData* current = history.GetCurrent();
    if (!current) return result;
    const CAdrGroup* stored = groupCategory == ADR_AIOFAX_GROUP    ? static_cast<const CAdrGroup*>(current->m_mapAioFaxGroup.Find(groupId))
                              : groupCategory == ADR_AIOEMAIL_GROUP ? static_cast<const CAdrGroup*>(current->m_mapAioEmailGroup.Find(groupId))
                              : groupCategory == ADR_PCFAX_GROUP    ? static_cast<const CAdrGroup*>(current->m_mapPcFaxGroup.Find(groupId))
                                                                    : nullptr;
    if (!stored) return result;
    std::vector<WORD> added;
    const WORD maxEntry = AdrMaxId(entryCategory);
    for (WORD id = 1; id <= maxEntry; ++id)
        if (source.objects.Has(entryCategory, id) && !stored->IsMember(id)) added.push_back(id);
    if (added.empty()) return result;
    if (int(stored->GetFreeCount()) < int(added.size())) {
        result.message = added.size() == 1 ? IDS_MEMBER_LIMIT_ONE : IDS_DATA_LIMIT;
        return result;
    }
    if (!history.BeginEdit()) return result;
    CAdrData& work = *history.GetWork();
    auto apply = [&](auto group, auto& entries, auto putEntry, auto putGroup) {
        for (WORD id : added) {
            group.AddMember(id);
            if (const auto* e = entries.Find(id)) {
                auto copy = *e;
                (void)putEntry(&copy);
            }
        }
        (void)putGroup(&group);
    };
    switch (groupCategory) {
    case ADR_AIOFAX_GROUP:
        apply(CAdrGroupAioFax(*work.m_mapAioFaxGroup.Find(groupId)), work.m_mapAioFax,
              [&](const CAdrMemberAioFax* e) { return history.PutAioFaxMember(e); },
              [&](const CAdrGroupAioFax* g) { return history.PutAioFaxGroup(g); });
        break;
    case ADR_AIOEMAIL_GROUP:
        apply(CAdrGroupAioEmail(*work.m_mapAioEmailGroup.Find(groupId)), work.m_mapAioEmail,
              [&](const CAdrMemberAioEmail* e) { return history.PutAioEmailMember(e); },
              [&](const CAdrGroupAioEmail* g) { return history.PutAioEmailGroup(g); });
        break;
    default:
        apply(CAdrGroupPcFax(*work.m_mapPcFaxGroup.Find(groupId)), work.m_mapPcFax,
              [&](const CAdrMemberPcFax* e) { return history.PutPcFaxMember(e); },
              [&](const CAdrGroupPcFax* g) { return history.PutPcFaxGroup(g); });
        break;
    }
    (groupCategory == ADR_PCFAX_GROUP ? result.pcfax : result.device) = TRUE;
    return Finish(history, result);
}
