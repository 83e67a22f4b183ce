// Puts the renderer's message-box answerer in place for one test, as the renderer does, and
// takes back whatever was there before.
#pragma once

#include "user_prompt.h"

namespace rendertest {

class MessageBoxPrompts {
public:
    MessageBoxPrompts() : previous_(Prompt_GetAnswerer()) { Prompt_SetAnswerer(Prompt_AskWithMessageBox); }
    ~MessageBoxPrompts() { Prompt_SetAnswerer(previous_); }
    MessageBoxPrompts(const MessageBoxPrompts&) = delete;
    MessageBoxPrompts& operator=(const MessageBoxPrompts&) = delete;

private:
    PromptAnswerer previous_;
};

}  // namespace rendertest
