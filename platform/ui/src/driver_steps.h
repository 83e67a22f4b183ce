// The program driver's steps as the driven program's layer runs them (driver_steps.cpp): on the
// window the last window or dialog step chose, through the test API, as a user would.
#pragma once

#include <string>

namespace plat::ui::detail {

enum class StepOutcome { done, failed, notYet };

// Runs one step of the script; its output (what `text` and `send` print) or why it failed. A
// step waiting for what the program has not done yet answers notYet and is tried again.
StepOutcome runStep(const std::string& step, std::string& output, std::string& why);

}  // namespace plat::ui::detail
