// libFuzzer entry of the IMT readers: the first byte splits the input (its value × the rest's
// length / 256 bytes of stream, the rest the data storage); the stream is parsed, turned into a
// canvas, every object's data read through, and the thumbnail read. Nothing may read outside
// the two inputs or allocate more than they justify.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ByteArrayInputStorage.h"
#include "RstMRCCanvas.h"
#include "canvas_drain.h"
#include "RstReadIMT.h"
#include "RstStatus.h"

namespace {

// Lines read of each stage at most.
constexpr int kLines = 1 << 16;

void drain(RstRead* stage) { canvas_drain::drain(stage, kLines); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x100000) return 0;
    const size_t rest = size - 1;
    const size_t split = size_t(data[0]) * rest / 256;
    const uint8_t* stream = data + 1;
    const uint8_t* objects = stream + split;
    try {
        ByteArrayInputStorage imt(stream, int(split)), in(objects, int(rest - split));
        std::unique_ptr<RstMRCCanvas> canvas(RstReadIMTToMRCCanvas::create(&imt, &in, nullptr));
        if (canvas) {
            canvas_drain::Reader reader(kLines);
            for (RstMRCCanvas::MRCObject* o : canvas->objects()) (void)o->accept(reader);
        }
        ByteArrayInputStorage imt2(stream, int(split)), in2(objects, int(rest - split));
        drain(RstReadIMTThumb::create(&imt2, &in2, nullptr));
    } catch (const RstStatus&) {
    }
    return 0;
}
