// RstCreateGuard and rst_create_end: the creation protocol every `X::create` follows. The guard
// references the sources while the create runs; on success it drops them, on failure (a
// returned none or a thrown RstStatus) it abandons them, so releasing them frees what was half
// built on them.
#pragma once

#include <initializer_list>
#include <vector>

#include "RstOwnerPtr.h"
#include "RstRoot.h"

class RstCreateGuard {
public:
    // Sends add to each non-null stage, in order.
    explicit RstCreateGuard(RstRoot* s1, RstRoot* s2 = nullptr, RstRoot* s3 = nullptr,
                            RstRoot* s4 = nullptr);
    template <class T>
    explicit RstCreateGuard(const std::vector<T*>& sources) {
        for (T* s : sources) stages_.push_back(s);
        begin();
    }
    ~RstCreateGuard();
    RstCreateGuard(const RstCreateGuard&) = delete;
    RstCreateGuard& operator=(const RstCreateGuard&) = delete;

    // The creation succeeded: the destructor drops instead of abandoning.
    void disarm() { armed_ = false; }
    bool armed() const { return armed_; }
    RstRoot* first() const { return stages_.empty() ? nullptr : stages_.front(); }

private:
    void begin();

    bool armed_ = true;
    std::vector<RstRoot*> stages_;
};

// Form 1: a null stage (its allocation failed) reports -1 "rst_create_end()"; otherwise the
// stage is initiated once and, on success, the guard is disarmed and the stage returned.
// A failed initiate returns none with the guard still armed.
RstRoot* rst_create_end_stage(RstRoot* stage, RstCreateGuard& guard);

template <class T>
T* rst_create_end(T* stage, RstCreateGuard& guard) {
    return rst_create_end_stage(stage, guard) ? stage : nullptr;
}

// Form 2: a new stage without sources in an owning pointer. Empty pointer: -1. On success the
// pointer gives the stage up; on failure it keeps it and releases it when it goes.
[[nodiscard]] bool rst_create_end_owned(RstRoot* stage);

template <class T>
T* rst_create_end(RstOwnerPtr<T>& owner) {
    if (!rst_create_end_owned(owner.get())) return nullptr;
    return owner.transfer();
}

// Form 3: form 1 on the pointer's stage; on success the pointer gives the stage up.
template <class T>
T* rst_create_end(RstOwnerPtr<T>& owner, RstCreateGuard& guard) {
    if (!rst_create_end_stage(owner.get(), guard)) return nullptr;
    return owner.transfer();
}
