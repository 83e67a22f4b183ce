// RstRoot: the stage graph, the reference state machine and the release rules.
#include "RstRoot.h"

#include <algorithm>
#include <cassert>

RstRoot::LifeWatch::LifeWatch(RstRoot* s) : stage(s), outer(s->watch_) { s->watch_ = this; }

RstRoot::LifeWatch::~LifeWatch() {
    if (!dead) stage->watch_ = outer;
}

RstRoot::RstRoot(RstRoot* source) { link_source(source); }

RstRoot::~RstRoot() {
    for (RstRoot* input : inputs_) {
        remove(input->outputs_, this);
        for (RstRoot* output : outputs_)
            if (!contains(input->outputs_, output)) input->outputs_.push_back(output);
    }
    for (RstRoot* output : outputs_) {
        remove(output->inputs_, this);
        for (RstRoot* input : inputs_)
            if (!contains(output->inputs_, input)) output->inputs_.push_back(input);
    }
    // Normally empty here; a stage released while referenced that a consumer let go of keeps
    // the link, and nobody may be left pointing at a deleted stage.
    for (RstRoot* h : held_) remove(h->holders_, this);
    for (RstRoot* h : holders_) remove(h->held_, this);
    for (LifeWatch* w = watch_; w; w = w->outer) w->dead = true;
}

bool RstRoot::initiate() { return true; }

void RstRoot::release() { detach(this); }

void RstRoot::link_source(RstRoot* source) {
    assert(source && source != this && "a stage reads an existing other stage");
    inputs_.push_back(source);
    held_.push_back(source);
    source->outputs_.push_back(this);
    source->holders_.push_back(this);
}

bool RstRoot::contains(const StageList& list, const RstRoot* stage) {
    return std::find(list.begin(), list.end(), stage) != list.end();
}

void RstRoot::remove(StageList& list, const RstRoot* stage) {
    auto it = std::find(list.begin(), list.end(), stage);
    if (it != list.end()) list.erase(it);
}

void RstRoot::unhold(RstRoot* holder) {
    remove(holders_, holder);
    remove(holder->held_, this);
}

void RstRoot::reference(RstRoot* stage, int command) {
    if (stage) stage->reference(command);
}

void RstRoot::reference(int command) {
    switch (state_) {
    case kFree:
        if (command == kAdd) {
            ++reference_count_;
            state_ = kReferenced;
        }
        break;
    case kReferenced:
        if (command == kDrop) {
            if (--reference_count_ == 0) state_ = kFree;
        } else if (command == kAdd) {
            ++reference_count_;
        } else if (command == kReleasePending) {
            state_ = kReleasedWhileReferenced;
        } else if (command == kAbandon) {
            state_ = kAbandoned;
        }
        break;
    case kReleasedWhileReferenced:
        if (command == kDrop) {
            if (--reference_count_ == 0) detach(this);  // frees the stage
        } else if (command == kAbandon) {
            state_ = kAbandoned;
        }
        break;
    default:  // abandoned: final
        break;
    }
}

void RstRoot::detach_inputs() {
    LifeWatch watch(this);
    StageList snapshot = inputs_;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        if (watch.dead) return;
        // An earlier detach may have deleted this input (it then left the list).
        if (contains(inputs_, *it)) (*it)->detach(this);
    }
}

void RstRoot::detach_consumers() {
    LifeWatch watch(this);
    StageList readers, owners;
    for (RstRoot* output : outputs_)
        if (!contains(holders_, output)) readers.push_back(output);
    owners = holders_;
    for (auto it = readers.rbegin(); it != readers.rend(); ++it) {
        if (watch.dead) return;
        if (contains(outputs_, *it)) (*it)->detach(this);
    }
    for (auto it = owners.rbegin(); it != owners.rend(); ++it) {
        if (watch.dead) return;
        if (contains(holders_, *it)) (*it)->detach(this);
    }
}

void RstRoot::detach(RstRoot* other) {
    switch (state_) {
    case kFree:
    case kAbandoned:
        if (other != this && contains(outputs_, other)) {
            // A consumer lets this stage go.
            unhold(other);
            if (!holders_.empty()) return;
            LifeWatch watch(this);
            detach_inputs();
            if (!watch.dead) delete this;
            return;
        }
        if (other == this) {
            if (!outputs_.empty()) {
                detach_consumers();  // deletes this stage when its last holder lets it go
                return;
            }
            LifeWatch watch(this);
            detach_inputs();
            if (!watch.dead) delete this;
            return;
        }
        // A stage this one reads is going away: let it go, then follow it if nothing is left.
        if (!contains(inputs_, other)) {
            assert(!"detach from a stage that is neither a consumer nor a source");
            return;
        }
        {
            LifeWatch watch(this);
            other->detach(this);
            if (watch.dead || !held_.empty()) return;
            if (outputs_.empty()) {
                delete this;
                return;
            }
            detach_consumers();
        }
        return;
    case kReferenced:
        if (other == this) {
            reference(kReleasePending);
            return;
        }
        unhold(other);
        if (holders_.empty()) reference(kReleasePending);
        return;
    case kReleasedWhileReferenced:
        if (other == this) {
            LifeWatch watch(this);
            detach_inputs();
            if (!watch.dead) delete this;
        }
        return;
    default:
        return;
    }
}

bool RstRoot::initiate_once() {
    if (initiated_) return true;
    initiated_ = true;
    return initiate();
}

bool rst_initiate_once(RstRoot* stage) { return stage && stage->initiate_once(); }
