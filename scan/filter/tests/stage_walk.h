// The stages a chain holds: every stage upstream of a stage (itself included), each once, for
// tests that check which stages a builder made.
#pragma once

#include <functional>
#include <vector>

#include "RstRoot.h"

namespace filter_test {

inline std::vector<RstRoot*> upstream(RstRoot* stage) {
    std::vector<RstRoot*> seen;
    std::function<void(RstRoot*)> walk = [&](RstRoot* s) {
        if (RstRoot::contains(seen, s)) return;
        seen.push_back(s);
        for (RstRoot* in : s->inputs()) walk(in);
    };
    walk(stage);
    return seen;
}

template <class T>
bool is(RstRoot* s) {
    return dynamic_cast<T*>(s) != nullptr;
}

}  // namespace filter_test
