// libFuzzer entry of the PDF readers: the input is a PDF file, probed whole, every page read
// into a canvas with each layer's coded data drained, and the first page's thumbnail read. The
// parser must end every input with a status, within its arena and without a crash or a hang,
// and every refusal must say why: no status 0 is thrown, and a probe that gives no header for
// a file beginning as PDF leaves "not a PDF this reader takes" with its reason.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "FileInputStorage.h"
#include "RstMRCCanvas.h"
#include "canvas_drain.h"
#include "RstRead.h"
#include "RstReadPDF.h"
#include "RstContext.h"
#include "RstStatus.h"

namespace {

// Lines read of each stage at most.
constexpr int kLines = 1 << 14;

void drain(RstRead* stage) { canvas_drain::drain(stage, kLines); }

std::string input_path() {
    const char* root = std::getenv("M714E_HOST_ROOT");
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = root ? root : (tmp ? tmp : "/tmp");
    return dir + "/pdf_reader_fuzz-" + std::to_string(getpid()) + ".pdf";
}

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "pdf_reader_fuzz: %s\n", what);
    std::abort();
}

// False when f threw.
template <class F>
bool guarded(F f) {
    try {
        f();
    } catch (const RstStatus& s) {
        if (s.status() == 0) broken("a status 0 was thrown, which says nothing");
        return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x40000) return 0;
    const std::string path = input_path();
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    FileInputStorage in;
    if (in.open(path)) {
        int pages = 0;
        bool answered = false;
        const bool returned = guarded([&] {
            RstReadPDFHeader* h = RstReadPDF::private_header(&in, 0);
            answered = h != nullptr;
            if (h && h->document_info()) pages = h->document_info()->page_count;
            RstPrivateHeader::dispose(h);
        });
        const bool pdf = size >= 5 && std::memcmp(data, "%PDF-", 5) == 0;
        if (returned && !answered && pdf &&
            (!rst_context() || rst_context()->last_text().find(" - not a PDF this reader takes: ") == std::string::npos))
            broken("the probe gave nothing for a PDF without saying why");
        auto drain_canvas = [](RstMRCCanvas* made) {
            std::unique_ptr<RstMRCCanvas> canvas(made);
            if (!canvas) return;
            canvas_drain::Reader reader(kLines);
            for (RstMRCCanvas::MRCObject* o : canvas->objects()) (void)o->accept(reader);
        };
        for (int p = 1; p <= pages && p <= 8; ++p) {
            guarded([&] { drain_canvas(RstReadPDFToMRCCanvas::create(&in, uint32_t(p))); });
        }
        guarded([&] { drain(RstReadPDFThumbnailCode::create(&in, 1)); });
    }
    std::remove(path.c_str());
    return 0;
}
