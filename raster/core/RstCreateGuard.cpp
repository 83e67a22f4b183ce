// RstCreateGuard and the rst_create_end forms.
#include "RstCreateGuard.h"

#include "RstContext.h"
#include "RstStatus.h"

RstCreateGuard::RstCreateGuard(RstRoot* s1, RstRoot* s2, RstRoot* s3, RstRoot* s4)
    : stages_{s1, s2, s3, s4} {
    begin();
}

void RstCreateGuard::begin() {
    for (RstRoot* stage : stages_) RstRoot::reference(stage, RstRoot::kAdd);
}

RstCreateGuard::~RstCreateGuard() {
    int command = armed_ ? RstRoot::kAbandon : RstRoot::kDrop;
    for (RstRoot* stage : stages_) RstRoot::reference(stage, command);
}

RstRoot* rst_create_end_stage(RstRoot* stage, RstCreateGuard& guard) {
    if (!stage) {
        rst_report(RST_ERROR_MEMORY, "rst_create_end()");
        return nullptr;
    }
    if (!stage->initiate_once()) return nullptr;
    guard.disarm();
    return stage;
}

bool rst_create_end_owned(RstRoot* stage) {
    if (!stage) {
        rst_report(RST_ERROR_MEMORY, "rst_create_end()");
        return false;
    }
    return stage->initiate_once();
}
