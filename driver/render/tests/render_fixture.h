// A PDEV with an open spool writer whose printer output goes into memory, and the check of a
// stream by the independent PCL XL reader (pclxl_decode.py).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "drvpdev.h"
#include "spool_writer.h"
#include "test_files.h"
#include "test_python.h"

namespace rendertest {

// Takes what WritePrinter would, recording each call's size; can refuse or cut a call short.
struct MemorySink {
    std::vector<BYTE> bytes;
    std::vector<DWORD> calls;
    int failCall = -1;      // this call (0-based) reports failure
    int shortCall = -1;     // this call writes one byte less than asked
    static BOOL write(void* context, HANDLE, const void* data, DWORD length, DWORD* written) {
        auto* s = static_cast<MemorySink*>(context);
        const int call = static_cast<int>(s->calls.size());
        s->calls.push_back(length);
        if (call == s->failCall) return FALSE;
        DWORD n = call == s->shortCall && length ? length - 1 : length;
        const BYTE* b = static_cast<const BYTE*>(data);
        s->bytes.insert(s->bytes.end(), b, b + n);
        *written = n;
        return TRUE;
    }
    SpoolSink sink() { return {&MemorySink::write, this}; }
};

inline const HANDLE kFakePrinter = reinterpret_cast<HANDLE>(0x5150);

class PdevTest : public ::testing::Test {
protected:
    void SetUp() override {
        pdev.signature = pdev.signatureEnd = kPdevSignature;
        pdev.printer = kFakePrinter;
        ASSERT_EQ(Pdev_CreateSpoolWriter(&pdev), 0);
        SpoolWriter_SetSink(pdev.spoolWriter, sink.sink());
        ASSERT_EQ(Pdev_OpenOutput(&pdev, kFakePrinter), 0);
        Xl_ResetStateCache(&pdev);
    }
    void TearDown() override { Pdev_DestroySpoolWriter(&pdev); }

    // Everything written so far (the buffer flushed), and forgets it.
    std::vector<BYTE> take() {
        EXPECT_EQ(SpoolWriter_Flush(pdev.spoolWriter), 0);
        std::vector<BYTE> out;
        out.swap(sink.bytes);
        return out;
    }

    DrvPdev pdev{};
    MemorySink sink;
};

inline std::string hex(const std::vector<BYTE>& bytes) {
    std::string out;
    char b[4];
    for (BYTE v : bytes) {
        std::snprintf(b, sizeof b, "%02X ", v);
        out += b;
    }
    if (!out.empty()) out.pop_back();
    return out;
}

struct Decoded {
    int status;
    std::vector<std::string> lines;
    std::string error;
};

// The independent reader's view of a stream: its status and one line per operator. `in` is
// the state a piece of a stream begins in ("page", "session", "none"; empty for a whole job or
// stream); `state` asks for the reader's graphics-state lines as well.
inline Decoded decodeStream(const std::vector<BYTE>& stream, const std::string& in = "", bool state = false,
                            bool pages = false) {
    namespace fs = std::filesystem;
    static int serial = 0;
    fs::path base = fs::path(std::getenv("M714E_HOST_ROOT")) / ("stream" + std::to_string(++serial));
    m714e::test::put(base.string() + ".xl", std::string(stream.begin(), stream.end()));
    std::string cmd = "/usr/bin/python3 " M714E_RENDER_TEST_DIR "/pclxl_decode.py " +
                      (in.empty() ? std::string() : "--in " + in + " ") + (state ? "--state " : "") +
                      (pages ? "--pages " : "") + "'" +
                      base.string() + ".xl' >'" + base.string() + ".txt' 2>'" + base.string() + ".err'";
    int rc = m714e::test::shell(cmd);
    Decoded d{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, {}, m714e::test::slurp(base.string() + ".err")};
    std::istringstream in2(m714e::test::slurp(base.string() + ".txt"));
    for (std::string line; std::getline(in2, line);) d.lines.push_back(line);
    return d;
}

// A PDEV whose whole output is one piece of a stream that the independent reader must take:
// `ops` gives the reader's lines for what was written since the last call, read in the state
// the earlier bytes left (a current point, a colour space, an open image), and at the end of
// the case everything written is read once more.
class XlPiece : public PdevTest {
protected:
    void TearDown() override {
        bytes();
        if (!all.empty()) {
            auto d = decodeStream(all, context, showState);
            EXPECT_EQ(d.status, 0) << d.error;
        }
        PdevTest::TearDown();
    }
    // The bytes written since the last call, kept for the reader.
    std::vector<BYTE> bytes() {
        auto b = take();
        all.insert(all.end(), b.begin(), b.end());
        return b;
    }
    std::vector<std::string> ops() {
        bytes();
        auto d = decodeStream(all, context, showState);
        EXPECT_EQ(d.status, 0) << d.error;
        std::vector<std::string> fresh;
        if (d.lines.size() > seen) fresh.assign(d.lines.begin() + std::ptrdiff_t(seen), d.lines.end());
        seen = d.lines.size();
        return fresh;
    }
    // The reader's status and error for everything written so far.
    Decoded check() {
        bytes();
        return decodeStream(all, context, showState);
    }
    std::string context = "page";
    bool showState = false;
    std::vector<BYTE> all;
    size_t seen = 0;
};

}  // namespace rendertest
