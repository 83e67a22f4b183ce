// The record of the restart dialogs shell32 was asked to show.
#include <mutex>

#include "plat_shell.h"

namespace {

std::mutex g_lock;
std::vector<plat::shell::RestartDialogCall> g_calls;

}  // namespace

namespace plat::shell {

void recordRestartDialog(const RestartDialogCall& call) {
    std::lock_guard g(g_lock);
    g_calls.push_back(call);
}

std::vector<RestartDialogCall> restartDialogCalls() {
    std::lock_guard g(g_lock);
    return g_calls;
}

void clearRestartDialogCalls() {
    std::lock_guard g(g_lock);
    g_calls.clear();
}

}  // namespace plat::shell
