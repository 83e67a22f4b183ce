// The multi-page TIFF manager.
#include "RstWriteTIFFMultiPageManager.h"

#include <new>

#include "RstContext.h"
#include "RstStatus.h"
#include "RstWriteTIFFImageFileDirectory.h"

RstWriteTIFFMultiPageManager* RstWriteTIFFMultiPageManager::create(OutputStorage* storage, uint32_t page_count,
                                                                   uint32_t byte_order) {
    if (!storage || storage->is_closed()) {
        rst_report(RST_ERROR_ARGUMENT, "RstWriteTIFFMultiPageManager* RstWriteTIFFMultiPageManager()");
        return nullptr;
    }
    auto* m = new (std::nothrow) RstWriteTIFFMultiPageManager(storage, page_count, byte_order);
    if (!m) rst_report(RST_ERROR_MEMORY, "RstWriteTIFFMultiPageManager* RstWriteTIFFMultiPageManager()");
    return m;
}

RstWriteTIFFMultiPageManager::RstWriteTIFFMultiPageManager(OutputStorage* storage, uint32_t page_count,
                                                           uint32_t byte_order)
    : RstWriteMultiPageManager(storage), page_count(page_count), byte_order(byte_order) {}

RstWriteTIFFMultiPageManager::~RstWriteTIFFMultiPageManager() {
    if (!finish()) {
        // A destructor must not throw: the failure is only recorded.
        if (RstContext* c = rst_context()) c->exchange_status(RST_ERROR_IO);
    }
}

void RstWriteTIFFMultiPageManager::dispose() {
    const bool ok = finish();
    delete this;
    if (!ok) rst_report(RST_ERROR_IO, "RstWriteTIFFMultiPageManager::dispose() - can't close the IFD chain.");
}

bool RstWriteTIFFMultiPageManager::finish() {
    if (finished_) return true;
    finished_ = true;
    if (link_value == 0) return true;
    link_value = 0;
    if (!storage) return false;
    const int back = storage->tell();
    if (storage->seek(static_cast<int>(link_position)) != static_cast<int>(link_position)) {
        storage->seek(back);
        return false;
    }
    RstTIFFDataOutput out = rst_tiff_data_output(storage, byte_order);
    uint32_t zero = 0;
    const bool ok = out.write_value(&zero, 4);
    storage->seek(back);
    return ok;
}

void RstWriteTIFFMultiPageManager::page_start() {
    if (pages_completed == 0) return;
    int p = storage->tell();
    if (p & 1) {
        if (storage->skip(1) != 1) {
            rst_report(RST_ERROR_IO, "RstWriteTIFFMultiPageManager::page_start() - can't seek forward.", this);
            return;
        }
        ++p;
    }
    if (static_cast<uint32_t>(p) == link_value) return;
    if (storage->seek(static_cast<int>(link_position)) != static_cast<int>(link_position)) {
        storage->seek(p);
        rst_report(RST_ERROR_IO, "RstWriteTIFFMultiPageManager::page_start() - can't seek backward.", this);
        return;
    }
    RstTIFFDataOutput out = rst_tiff_data_output(storage, byte_order);
    uint32_t v = static_cast<uint32_t>(p);
    out.write_value(&v, 4);
    link_value = v;
    storage->seek(p);
}
