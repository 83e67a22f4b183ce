// Message boxes without a display: each is answered from the list the host program or test
// set, and recorded. The lock keeps answers in order when several threads ask at once.
#include <winuser.h>

#include <deque>
#include <mutex>

#include "plat_ui.h"

namespace {

struct BoxState {
    std::mutex lock;
    std::deque<int> answers;
    int fallback = 0;
    std::vector<plat::ui::MessageBoxCall> calls;
};

BoxState& state() {
    static BoxState s;
    return s;
}

}  // namespace

namespace plat::ui {

void setMessageBoxAnswers(std::vector<int> answers, int fallback) {
    BoxState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    s.answers.assign(answers.begin(), answers.end());
    s.fallback = fallback;
}

std::vector<MessageBoxCall> messageBoxCalls() {
    BoxState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.calls;
}

void clearMessageBoxCalls() {
    BoxState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    s.calls.clear();
}

}  // namespace plat::ui

extern "C" int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
    BoxState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    s.calls.push_back({hWnd, lpText ? lpText : u"", lpCaption ? lpCaption : u"Error", uType});
    if (s.answers.empty()) return s.fallback;
    int answer = s.answers.front();
    s.answers.pop_front();
    return answer;
}

extern "C" HWND WINAPI GetActiveWindow() { return nullptr; }
