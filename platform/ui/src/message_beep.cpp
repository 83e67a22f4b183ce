// MessageBeep: there is no speaker, so each sound asked for is recorded for the host program or
// test to read.
#include <windows.h>
#include <winuser.h>

#include <mutex>
#include <vector>

#include "plat_ui.h"

namespace {

struct Beeps {
    std::mutex lock;
    std::vector<UINT> types;
};

Beeps& beeps() {
    static auto* b = new Beeps;
    return *b;
}

}  // namespace

namespace plat::ui {

std::vector<UINT> messageBeeps() {
    std::lock_guard<std::mutex> hold(beeps().lock);
    return beeps().types;
}

void clearMessageBeeps() {
    std::lock_guard<std::mutex> hold(beeps().lock);
    beeps().types.clear();
}

}  // namespace plat::ui

extern "C" WINBASEAPI BOOL WINAPI MessageBeep(UINT uType) {
    std::lock_guard<std::mutex> hold(beeps().lock);
    beeps().types.push_back(uType);
    return TRUE;
}
