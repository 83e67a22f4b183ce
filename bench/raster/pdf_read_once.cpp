// Our PDF readers as a whole process, the way poppler's pdfinfo and pdfimages run, for
// raster_pdf_read_bench to time beside them: `--probe FILE` probes every page and prints how
// many were read; `--extract FILE FOLDER` reads every page into a canvas, with the probe's chain
// held as the document's readers share it, and writes each layer's coded stream to a file of
// its own in FOLDER (s-00000, s-00001, ... in page order), printing how many.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FileInputStorage.h"
#include "RstMRCCanvas.h"
#include "RstRead.h"
#include "RstReadPDF.h"
#include "canvas_streams.h"

namespace {

struct ChainDeleter {
    void operator()(RstReadPDFHeader* h) const { RstPrivateHeader::dispose(h); }
};
using Chain = std::unique_ptr<RstReadPDFHeader, ChainDeleter>;

// A layer's coded stream to a file of its own in the folder.
void write_stream(RstRead* stage, const std::string& folder, int number) {
    if (!stage) return;
    char name[32];
    std::snprintf(name, sizeof name, "/s-%05d", number);
    FILE* to = std::fopen((folder + name).c_str(), "wb");
    std::vector<unsigned char> buffer(size_t(stage->read_size()));
    for (int n; (n = stage->read(buffer.data())) > 0;)
        if (to) std::fwrite(buffer.data(), 1, size_t(n), to);
    if (to) std::fclose(to);
    stage->release();
}

}  // namespace

int main(int argc, char** argv) {
    const bool probing = argc == 3 && std::strcmp(argv[1], "--probe") == 0;
    const bool extracting = argc == 4 && std::strcmp(argv[1], "--extract") == 0;
    if (!probing && !extracting) {
        std::fprintf(stderr, "usage: %s --probe FILE | --extract FILE FOLDER\n", argv[0]);
        return 2;
    }
    FileInputStorage in;
    if (!in.open(argv[2])) return 2;
    Chain h(RstReadPDF::private_header(&in, 0));
    int count = 0;
    if (probing) {
        for (RstReadPDFHeader* p = h.get(); p; p = p->next()) count += p->state() == 1;
    } else {
        const int pages = h && h->document_info() ? h->document_info()->page_count : 0;
        const std::string folder = argv[3];
        EachStream w([&](RstRead* stage) { write_stream(stage, folder, count++); });
        for (int p = 1; p <= pages; ++p) {
            RstMRCCanvas* c = RstReadPDFToMRCCanvas::create(&in, uint32_t(p));
            for (RstMRCCanvas::MRCObject* o : c->objects()) (void)o->accept(w);
            delete c;
        }
    }
    std::printf("%d\n", count);
    return count > 0 ? 0 : 1;
}
