// MD2 (RFC 1319): OpenSSL 3 as Debian builds it has none.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platcrypt {

class Md2 {
public:
    Md2();
    void update(const uint8_t* data, size_t n);
    void final(uint8_t digest[16]);

private:
    void block(const uint8_t* in);
    uint8_t state_[48];
    uint8_t checksum_[16];
    uint8_t buffer_[16];
    size_t used_;
};

}  // namespace platcrypt
