// Control of the headless windowing layer for host programs and tests: what the next message
// boxes answer, and what they were asked. Platform-internal: system code only calls winuser.h.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "win/types.h"

namespace plat::ui {

struct MessageBoxCall {
    HWND owner;
    std::u16string text;
    std::u16string caption;
    UINT type;
};

// The boxes that follow answer `answers` in turn and, once these are used up, `fallback`
// (0: the box cannot be shown). Replaces what was set before; the record of calls is kept.
WINBASEAPI void setMessageBoxAnswers(std::vector<int> answers, int fallback = 0);
// Every box shown since the start or the last clear, oldest first.
WINBASEAPI std::vector<MessageBoxCall> messageBoxCalls();
WINBASEAPI void clearMessageBoxCalls();

// For one test case: the boxes answer as given and the record starts empty; when it ends, boxes
// cannot be shown again and the record is emptied, so no later case sees this one's.
class ScriptedMessageBoxes {
public:
    explicit ScriptedMessageBoxes(std::vector<int> answers, int fallback = 0) {
        clearMessageBoxCalls();
        setMessageBoxAnswers(std::move(answers), fallback);
    }
    ~ScriptedMessageBoxes() {
        setMessageBoxAnswers({}, 0);
        clearMessageBoxCalls();
    }
    ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
    ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;
};

}  // namespace plat::ui
