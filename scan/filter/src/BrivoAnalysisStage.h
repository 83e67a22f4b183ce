// The base of the enhancement chain's measuring stages: each does its whole measuring while it
// is initiated (so that the decision is taken when its create returns) and is then a
// pass-through whose first read starts its source again from the first line.
#pragma once

#include "RstRead.h"

class BrivoAnalysisStage : public RstProcess {
public:
    void header(RstHeader& out) override { source_header(out); }
    int read(unsigned char* line) override;
    // 0 lines skip nothing; any other count goes to the source.
    int skip(int count) override;
    void reset() override;
    int read_size() override { return line_size_; }

protected:
    explicit BrivoAnalysisStage(RstRead* source);

    int line_size_;

private:
    bool reset_pending_ = true;
};
