// The Windows rules that split a command line into a program's arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat::shell {

// Arguments are separated by spaces and tabs; a double quote starts or ends a quoted part
// (spaces kept), and "" inside one is a literal quote; backslashes are literal except before a
// quote, where 2n of them give n and the quote keeps its meaning, 2n + 1 give n and a literal
// quote.
std::vector<std::u16string> splitCommandLine(std::u16string_view line);

}  // namespace plat::shell
