// RstWriteMultiPageManager: what every multi-page file writer's manager shares: the output
// storage, which it never owns, and disposal as the one way to finish the file and let it go.
#pragma once

#include "OutputStorage.h"

class RstWriteMultiPageManager {
public:
    explicit RstWriteMultiPageManager(OutputStorage* storage) : storage(storage) {}
    RstWriteMultiPageManager(const RstWriteMultiPageManager&) = delete;
    RstWriteMultiPageManager& operator=(const RstWriteMultiPageManager&) = delete;
    virtual ~RstWriteMultiPageManager() = default;
    // Finishes the file and deletes the manager.
    virtual void dispose() { delete this; }

    OutputStorage* storage;
};
