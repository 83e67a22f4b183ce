// RstReadProcessBridge<Reader>: drains a coded source into a storage at creation and reads the
// result back with a format reader; the stage it returns is pulled like that reader.
#pragma once

#include <memory>
#include <new>

#include "MemoryOutputStorage.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstInputOwningRead.h"
#include "RstStatus.h"

// Reader::create(options, input storage) makes the reader over a storage that stays the
// caller's; the returned stage owns the input storage the reader reads.
template <class Reader>
class RstReadProcessBridge {
public:
    // storage: where the code is gathered; none for memory of the bridge's own. The source
    // is consumed and released once it has been drained (a failure before the reader is
    // attempted leaves it the caller's). None after reporting -2 (no source), -1 (no memory)
    // or -11 (a short write) "RstReadProcessBridge<Reader>::create()".
    template <class Options>
    static RstInputOwningRead<Reader>* create(RstRead* source, const Options& options, OutputStorage* storage) {
        static constexpr const char* kText = "RstReadProcessBridge<Reader>::create()";
        if (!source) {
            rst_report(RST_ERROR_ARGUMENT, kText);
            return nullptr;
        }
        int chunk = source->read_size();
        std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[chunk > 0 ? chunk : 1]);
        if (!buffer) {
            rst_report(RST_ERROR_MEMORY, kText);
            return nullptr;
        }
        std::unique_ptr<OutputStorage> own_storage;
        if (!storage) {
            own_storage.reset(new (std::nothrow) MemoryOutputStorage(8192));
            if (!own_storage) {
                rst_report(RST_ERROR_MEMORY, kText);
                return nullptr;
            }
            storage = own_storage.get();
        }
        for (int n; (n = source->read(buffer.get())) > 0;) {
            if (storage->write(buffer.get(), n) != n) {
                rst_report(RST_ERROR_IO, kText);
                return nullptr;
            }
        }
        buffer.reset();
        std::unique_ptr<InputStorage> input(storage->input_storage());
        if (!input) {
            rst_report(RST_ERROR_MEMORY, kText);
            return nullptr;
        }
        RstOwnerPtr<RstInputOwningRead<Reader>> wrapper;
        try {
            RstOwnerPtr<Reader> reader(Reader::create(options, input.get()));
            if (reader) {
                wrapper.reset(new (std::nothrow) RstInputOwningRead<Reader>(reader.get(), input.get()));
                if (wrapper) reader.transfer();
            }
        } catch (...) {
            source->release();
            throw;
        }
        // The source has been consumed, whether or not a reader came of it.
        source->release();
        RstInputOwningRead<Reader>* stage = rst_create_end(wrapper);
        if (stage) input.release();
        return stage;
    }
};
