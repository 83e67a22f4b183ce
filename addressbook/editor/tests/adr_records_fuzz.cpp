// libFuzzer body over the record-to-object loads: the first byte picks one of bookport's record
// types, the rest are records of that type, each in a heap block of exactly its size so a read
// past it is caught. A record the model refuses leaves the model as it was.
#include "adr_convert.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

bool SameModel(const CAdrData& a, const CAdrData& b) {
    return a.IsAioFaxBookEqual(&b) && a.IsAioEmailBookEqual(&b) && a.IsAioServerBookEqual(&b) &&
           a.IsPcFaxBookEqual(&b) && a.IsSubCommEqual(&b);
}

template <class Rec, class Obj, class Put>
void Records(CAdrData& model, const uint8_t* data, size_t size, Put put) {
    for (size_t at = 0; at < size; at += sizeof(Rec)) {
        auto record = std::make_unique<Rec>();
        std::memcpy(record.get(), data + at, size - at < sizeof(Rec) ? size - at : sizeof(Rec));
        CAdrData before;
        CAdrData::CopyCategories(&before, &model, ADR_MASK_ALL);
        Obj object;
        if (!AdrFromRecord(*record, object)) {
            if (!SameModel(model, before)) std::abort();
            continue;
        }
        try {
            put(&object);
        } catch (int) {
            if (!SameModel(model, before)) std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    CAdrData model;
    const uint8_t* body = data + 1;
    const size_t n = size - 1;
    switch (data[0] % 8) {
    case 0: Records<CAbifMyFaxData, CAdrMemberPcFax>(model, body, n, [&](auto* o) { model.PutPcFaxMember(o); }); break;
    case 1: Records<CAbifMyFaxGroupData, CAdrGroupPcFax>(model, body, n, [&](auto* o) { model.PutPcFaxGroup(o); }); break;
    case 2: Records<CAbifFaxData, CAdrMemberAioFax>(model, body, n, [&](auto* o) { model.PutAioFaxMember(o); }); break;
    case 3: Records<CAbifFaxGroupData, CAdrGroupAioFax>(model, body, n, [&](auto* o) { model.PutAioFaxGroup(o); }); break;
    case 4: Records<CAbifEMailData, CAdrMemberAioEmail>(model, body, n, [&](auto* o) { model.PutAioEmailMember(o); }); break;
    case 5:
        Records<CAbifEMailGroupData, CAdrGroupAioEmail>(model, body, n, [&](auto* o) { model.PutAioEmailGroup(o); });
        break;
    case 6:
        Records<CAbifServerAddressData, CAdrMemberAioServer>(model, body, n,
                                                             [&](auto* o) { model.PutAioServerMember(o, nullptr); });
        break;
    default: {
        auto subject = std::make_unique<CAbifEMailSubjectData>();
        auto text = std::make_unique<CAbifEMailBodyData>();
        std::memcpy(subject.get(), body, n < sizeof *subject ? n : sizeof *subject);
        if (n > sizeof *subject) {
            const size_t rest = n - sizeof *subject;
            std::memcpy(text.get(), body + sizeof *subject, rest < sizeof *text ? rest : sizeof *text);
        }
        CAdrSubComm texts;
        if (!AdrFromRecords(*subject, *text, texts)) std::abort();
        model.SetSubComm(&texts);
        break;
    }
    }
    // Every group the model took holds no more than its limit.
    for (WORD g = 1; g <= 6; ++g)
        if (const auto* fg = model.m_mapAioFaxGroup.Find(g); fg && fg->GetMemberCount() > 200) std::abort();
    for (WORD g = 1; g <= 10; ++g)
        if (const auto* eg = model.m_mapAioEmailGroup.Find(g); eg && eg->GetMemberCount() > 10) std::abort();
    return 0;
}
