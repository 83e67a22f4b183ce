// RstRoot: base of every raster stage. Holds the stage graph (inputs/outputs for data flow,
// holders/held for ownership) and the release rules that walk it; see raster/README.md.
#pragma once

#include <vector>

class RstHeader;

class RstRoot {
public:
    using StageList = std::vector<RstRoot*>;

    // Ownership states.
    enum State : int { kFree = 0, kReferenced = 1, kReleasedWhileReferenced = 2, kAbandoned = 3 };
    // Reference commands, sent by the creation guard (and kReleasePending by detach itself).
    enum Command : int { kDrop = 0, kAdd = 1, kReleasePending = 2, kAbandon = 3 };

    RstRoot() = default;
    explicit RstRoot(RstRoot* source);
    RstRoot(const RstRoot&) = delete;
    RstRoot& operator=(const RstRoot&) = delete;

    // Fills the header of the image this stage delivers.
    virtual void header(RstHeader& out) = 0;
    // The ownership rule: other is a consumer letting this go, this stage itself (release), or
    // a stage this one reads that is going away. May delete this stage.
    virtual void detach(RstRoot* other);
    // detach(this): frees this stage and every upstream stage nobody else holds.
    virtual void release();
    // Keeps the data-flow graph consistent: inputs inherit this stage's outputs and outputs
    // inherit its inputs.
    virtual ~RstRoot();
    // Prepares the stage after linking; false (after reporting) when it cannot.
    [[nodiscard]] virtual bool initiate();

    // Appends source to inputs and held, and this stage to source's outputs and holders.
    void link_source(RstRoot* source);
    void reference(int command);
    // The guard's form: nothing for a null stage.
    static void reference(RstRoot* stage, int command);
    // detach on each input, last first, passing this stage.
    void detach_inputs();
    // detach on each output that is not a holder, then on each holder, last first each.
    void detach_consumers();
    static bool contains(const StageList& list, const RstRoot* stage);
    // Runs initiate at most once; the flag is set first, so a failed initiate is never rerun.
    [[nodiscard]] bool initiate_once();

    bool initiated() const { return initiated_; }
    int reference_count() const { return reference_count_; }
    int ownership_state() const { return state_; }
    const StageList& inputs() const { return inputs_; }
    const StageList& outputs() const { return outputs_; }
    const StageList& holders() const { return holders_; }
    const StageList& held() const { return held_; }

private:
    // Lets a walk notice that the stage it runs on was deleted during one of its calls.
    struct LifeWatch {
        explicit LifeWatch(RstRoot* stage);
        ~LifeWatch();
        RstRoot* stage;
        LifeWatch* outer;
        bool dead = false;
    };

    static void remove(StageList& list, const RstRoot* stage);
    void unhold(RstRoot* holder);

    bool initiated_ = false;
    int reference_count_ = 0;
    int state_ = kFree;
    StageList inputs_;
    StageList outputs_;
    StageList holders_;
    StageList held_;
    LifeWatch* watch_ = nullptr;
};

// initiate_once for a stage pointer.
[[nodiscard]] bool rst_initiate_once(RstRoot* stage);
