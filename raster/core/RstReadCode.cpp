// RstReadCode: chunked reading and the storage-owning forms.
#include "RstReadCode.h"

#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstStatus.h"

RstReadCode::RstReadCode(InputStorage* storage, int chunk_size, const RstHeader& header, bool bit_reverse)
    : RstReadData(storage, header, bit_reverse, 0), chunk_size_(chunk_size) {}

RstReadCode::RstReadCode(InputStorage* storage, const RstHeader& header, int data_size, bool bit_reverse)
    : RstReadData(storage, header, data_size, bit_reverse, 0), chunk_size_(kDefaultChunk) {}

RstReadCode* RstReadCode::create(InputStorage* storage, int chunk_size, const RstHeader& header, bool bit_reverse) {
    if (!storage || storage->is_closed() || chunk_size <= 0) {
        rst_report(RST_ERROR_ARGUMENT, "RstReadCode::create()");
        return nullptr;
    }
    RstOwnerPtr<RstReadCode> reader(new (std::nothrow) RstReadCode(storage, chunk_size, header, bit_reverse));
    return rst_create_end(reader);
}

RstReadCode* RstReadCode::create(InputStorage* storage, const RstHeader& header, bool bit_reverse) {
    return create(storage, kDefaultChunk, header, bit_reverse);
}

RstReadCode* RstReadCode::create(InputStorage* storage, const RstHeader& header, int data_size, bool bit_reverse) {
    if (!storage || data_size < 0) {
        rst_report(RST_ERROR_ARGUMENT, "RstReadCode::create()");
        return nullptr;
    }
    RstOwnerPtr<RstReadCode> reader(new (std::nothrow) RstReadCode(storage, header, data_size, bit_reverse));
    return rst_create_end(reader);
}

bool RstReadCode::initiate() { return RstReadData::initiate(); }

int RstReadCode::read(unsigned char* buffer) { return current()->read(buffer, chunk_size_); }

int RstReadCode::skip(int count) {
    if (count != 0) rst_report(RST_ERROR_NOT_POSSIBLE, "RstReadCode::skip()", this);
    return 0;
}

void RstReadCode::reset() {
    if (!current()->rewind()) rst_report(RST_ERROR_IO, "RstReadCode::reset() - cannot seek.", this);
}

namespace {

template <class MakeReader>
RstInputOwningRead<RstReadCode>* wrap_owning(InputStorage* storage, MakeReader make) {
    RstOwnerPtr<InputStorage> owned(storage);
    RstOwnerPtr<RstReadCode> reader(make());
    if (!reader) return nullptr;
    RstOwnerPtr<RstInputOwningRead<RstReadCode>> wrapper(new (std::nothrow)
                                                             RstInputOwningRead<RstReadCode>(reader.get(), storage));
    if (wrapper) reader.transfer();  // held through the stage graph from now on
    RstInputOwningRead<RstReadCode>* stage = rst_create_end(wrapper);
    if (stage) owned.transfer();
    return stage;
}

}  // namespace

RstInputOwningRead<RstReadCode>* rst_create_input_owning_code_read(InputStorage* storage, const RstHeader& header,
                                                                   bool bit_reverse, int chunk_size) {
    return wrap_owning(storage, [&] {
        return RstReadCode::create(storage, chunk_size != 0 ? chunk_size : RstReadCode::kDefaultChunk, header,
                                   bit_reverse);
    });
}

RstInputOwningRead<RstReadCode>* rst_create_input_owning_code_read(InputStorage* storage, const RstHeader& header,
                                                                   int data_size, bool bit_reverse) {
    return wrap_owning(storage, [&] { return RstReadCode::create(storage, header, data_size, bit_reverse); });
}
