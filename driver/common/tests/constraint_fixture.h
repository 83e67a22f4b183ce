// The M714e printer with a device mode and printer data filled from its description, as the
// constraint engine's tests judge changes against them.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "constraint_ids.h"
#include "constraint_rules.h"
#include "feature_defaults.h"
#include "printer_fixture.h"

namespace constraint_fixture {

class ModelSettings : public printer_fixture::ModelPrinter {
protected:
    void SetUp() override {
        ModelPrinter::SetUp();
        ASSERT_EQ(Devmode_FillDefaults(description, dm.get(), nullptr, printer_fixture::kPrinter), 1);
        ASSERT_EQ(Devmode_FillDefaults(description, nullptr, pd.get(), printer_fixture::kPrinter), 1);
        ctx = SettingContext{description, dm.get(), pd.get()};
        // A known paper state: A4 from Tray 1 to the face-down tray on plain paper.
        set(kCidPublicPaper, 9);
        set(kCidPublicSource, 1);
        set(kCidPaper, 267);
        set(kCidSource, 1);
        set(kCidOutputBin, 1);
        set(kCidPaperType, 21);
        set(kCidPaperTypeCheck, 1);
        set(kCidBanner, 0);
        set(kCidBannerSource, 5);
        set(kCidSecondPaper, 9);
        set(kCidThirdPaper, 9);
        for (WORD id : {kCidFixedSource1, kCidFixedSource2, kCidFixedSource3}) set(id, 1);
    }
    // Writes a number at the setting's own kind.
    void set(WORD id, INT64 value) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 old = 0;
        ASSERT_EQ(DrvDmaGetValue(id, dm.get(), pd.get(), &kind, &size, &old), 0) << std::hex << id;
        UINT64 v = UINT64(value);
        ASSERT_EQ(DrvDmaSetValue(id, dm.get(), pd.get(), kind, size, &v), 0) << std::hex << id;
    }
    void setText(WORD id, const char16_t* text) {
        size_t n = 0;
        while (text[n]) ++n;
        const char16_t* p = text;
        ASSERT_EQ(DrvDmaSetValue(id, dm.get(), pd.get(), 6, INT32((n + 1) * 2), &p), 0) << std::hex << id;
    }
    INT64 get(WORD id) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 v = 0;
        EXPECT_EQ(DrvDmaGetValue(id, dm.get(), pd.get(), &kind, &size, &v), 0) << std::hex << id;
        if (kind == 2) return SHORT(WORD(v));
        if (kind == 3) return WORD(v);
        if (kind == 8) return BYTE(v);
        return LONG(DWORD(v));
    }
    // A user paper size (index 0-19) of the given size in tenths of a millimetre.
    void setUserSize(WORD index, WORD width, WORD height) {
        set(WORD(kCidUserWidth + index), width);
        set(WORD(kCidUserHeight + index), height);
    }
    DddRule* rule(WORD kind, WORD number) {
        DddValue* v = nullptr;
        EXPECT_EQ(Ddd_GetRecordById(0, description->main, description->secondary, kind, number, &v), kDddOk);
        return reinterpret_cast<DddRule*>(v);
    }
    static void release(DddRule* r) {
        DddValue* v = &r->head;
        (void)DddValue_Free(&v, -1);
    }
    std::unique_ptr<DrvDevmode> dm = std::make_unique<DrvDevmode>();
    std::unique_ptr<PrinterDataBlock> pd = std::make_unique<PrinterDataBlock>();
    SettingContext ctx{};
};

// A record that frees itself.
struct Conflict {
    Conflict() : record(ConflictText_Alloc()) {}
    ~Conflict() { ConflictText_Free(record); }
    Conflict(const Conflict&) = delete;
    Conflict& operator=(const Conflict&) = delete;
    ConflictText* operator->() { return record; }
    std::vector<WORD> a() const { return {record->listA, record->listA + record->countA}; }
    std::vector<WORD> b() const { return {record->listB, record->listB + record->countB}; }
    std::vector<WORD> c() const { return {record->listC, record->listC + record->countC}; }
    ConflictText* record;
};

}  // namespace constraint_fixture
