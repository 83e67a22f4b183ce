// The measuring stages' pass-through after their measuring pass.
#include "BrivoAnalysisStage.h"

BrivoAnalysisStage::BrivoAnalysisStage(RstRead* source) : RstProcess(source), line_size_(source->read_size()) {}

int BrivoAnalysisStage::read(unsigned char* line) {
    // The measuring pass left the source at its end.
    if (reset_pending_) {
        source_reset();
        reset_pending_ = false;
    }
    return first_input()->read(line);
}

int BrivoAnalysisStage::skip(int count) {
    if (count == 0) return 0;
    if (reset_pending_) {
        source_reset();
        reset_pending_ = false;
    }
    return source_skip(count);
}

void BrivoAnalysisStage::reset() {
    source_reset();
    reset_pending_ = false;
}
