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

// The independent reader's view of a stream: its status and one line per operator.
inline Decoded decodeStream(const std::vector<BYTE>& stream) {
    namespace fs = std::filesystem;
    static int serial = 0;
    fs::path base = fs::path(std::getenv("M714E_HOST_ROOT")) / ("stream" + std::to_string(++serial));
    m714e::test::put(base.string() + ".xl", std::string(stream.begin(), stream.end()));
    std::string cmd = "/usr/bin/python3 " M714E_RENDER_TEST_DIR "/pclxl_decode.py '" + base.string() + ".xl' >'" +
                      base.string() + ".txt' 2>'" + base.string() + ".err'";
    int rc = std::system(cmd.c_str());
    Decoded d{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, {}, m714e::test::slurp(base.string() + ".err")};
    std::istringstream in(m714e::test::slurp(base.string() + ".txt"));
    for (std::string line; std::getline(in, line);) d.lines.push_back(line);
    return d;
}

}  // namespace rendertest
