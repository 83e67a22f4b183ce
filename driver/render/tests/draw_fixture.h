// A PDEV on an open page for the drawing calls, called directly with engine objects made
// without a DC, and the two ways a test makes the stream writer fail inside one call.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "clip.h"
#include "drvpdev.h"
#include "eng_testing.h"
#include "render_fixture.h"
#include "render_services.h"
#include "spool_writer.h"

namespace rendertest {

class DrawCalls : public XlPiece {
protected:
    void SetUp() override {
        XlPiece::SetUp();
        pdev.heap = HeapCreate(0, 0, 0);
        pdev.drawState = GState_Create(&pdev);
        pdev.resolutionX = pdev.resolutionY = 600;
        // A document started and its page open: a drawing needs no page begun first.
        pdev.jobFlags = kJobDocStarted | kJobPageOpen;
        Clip_ResetState(&pdev);
        surface.dhpdev = reinterpret_cast<DHPDEV>(&pdev);
    }
    void TearDown() override {
        Clip_ResetState(&pdev);
        GState_Destroy(pdev.drawState);
        HeapDestroy(pdev.heap);
        XlPiece::TearDown();
    }
    // The device state forgotten, as at a page start: the next call writes all it needs.
    void forget() {
        Clip_ResetState(&pdev);
        Xl_ResetStateCache(&pdev);
    }
    // The next write that leaves the writer's buffer fails (0), or the one after it (1).
    void failWrite(int later = 0) { sink.failCall = int(sink.calls.size()) + later; }
    // Runs `draw` from a forgotten state to count its bytes, then again from the same state
    // with the buffer so full that only the call's last byte overflows it and that flush fails:
    // the last write of the call fails and every other one succeeds. The call's answer.
    BOOL failingLastByte(const std::function<BOOL()>& draw) {
        forget();
        EXPECT_TRUE(draw());
        const size_t length = take().size();
        EXPECT_GT(length, 1u);
        forget();
        const std::vector<BYTE> filler(kSpoolBufferSize - (length - 1), 0);
        EXPECT_GE(SpoolWriter_Write(pdev.spoolWriter, DWORD(filler.size()), filler.data()), 0);
        failWrite();
        const BOOL answer = draw();
        discardStream();
        return answer;
    }
    // A stream that lost bytes is no stream the reader could take: the case drops it.
    void discardStream() {
        take();
        all.clear();
        seen = 0;
    }
    static LINEATTRS cosmeticPen() {
        LINEATTRS l{};
        l.elWidth.l = 1;
        return l;
    }
    static LINEATTRS geometricPen(float width, ULONG join) {
        LINEATTRS l{};
        l.fl = LA_GEOMETRIC;
        l.elWidth.e = width;
        l.iJoin = join;
        l.iEndCap = ENDCAP_ROUND;
        l.eMiterLimit = 10;
        return l;
    }
    BRUSHOBJ solid(DWORD colour) { return BRUSHOBJ{colour, nullptr, 0}; }

    engtest::EngineObjects eng;
    SURFOBJ surface{};
    static constexpr MIX kCopyPen = 0x0D0D;
};

}  // namespace rendertest
