// Fuzz body over MSG_SET (and the other messages) of the capabilities: the input chooses the
// settings' starting unit, pixel type and resolution, the capability, the message, the
// container and item types, and gives the container's bytes and its handle's size. Every
// answer must leave the settings' sizes consistent and every container built readable.
#include <twain.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "capabilities.h"
#include "containers.h"
#include "transfer_settings.h"

namespace {

bool feederAnswer = false;
bool feeder() { return feederAnswer; }

void require(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    using namespace twainsource;
    TransferSettings s;
    ResetTransferSettings(s, nullptr);
    s.units = (data[0] & 3) == 3 ? TWUN_PIXELS : data[0] & 3;
    s.pixelType = data[1] % 5;  // 4: a pixel type the source never sets
    s.xResolution = s.yResolution = SHORT(50 + data[2] * 40);
    feederAnswer = data[0] & 0x80;
    const TW_UINT16 capId = data[3] < 250 ? kSupportedCaps[data[3] % 25] : TW_UINT16(0x1000 + data[3]);
    static const TW_UINT16 kMessages[] = {MSG_SET, MSG_SET, MSG_SET, MSG_RESET, MSG_GET, MSG_GETCURRENT,
                                          MSG_GETDEFAULT, MSG_QUERYSUPPORT, MSG_GETFIRST};
    const TW_UINT16 msg = kMessages[data[4] % (sizeof kMessages / sizeof kMessages[0])];
    const TW_UINT16 conType = TW_UINT16(data[5] % 8);
    const size_t handleBytes = (size_t(data[6]) << 8 | data[7]) % 1024;
    const uint8_t* body = data + 8;
    const size_t bodyBytes = size - 8;

    TW_CAPABILITY cap{capId, conType, nullptr};
    if (msg == MSG_SET && handleBytes > 0) {
        cap.hContainer = GlobalAlloc(GHND, handleBytes);
        require(cap.hContainer != nullptr);
        std::memcpy(GlobalLock(cap.hContainer), body, bodyBytes < handleBytes ? bodyBytes : handleBytes);
        GlobalUnlock(cap.hContainer);
    }
    HGLOBAL given = cap.hContainer;
    TW_UINT16 condition = 0;
    const TW_UINT16 rc = NegotiateCapability(&cap, msg, s, condition, &feeder);
    require(rc == TWRC_SUCCESS || rc == TWRC_FAILURE);
    require((rc == TWRC_SUCCESS) == (condition == TWCC_SUCCESS) || capId == CAP_SUPPORTEDCAPS);
    require(s.bytesPerLine == AlignedLineBytes(s.widthPixels, s.bitsPerPixel));
    require(uint64_t(s.lengthLines) * s.bytesPerLine > 0xFFFFFFFFull ? s.imageSize == 0xFFFFFFFFu
                                                                     : s.imageSize == s.lengthLines * s.bytesPerLine);
    if (msg == MSG_SET) {
        require(cap.hContainer == given);  // the application's container is left as it is
    } else if (rc == TWRC_SUCCESS && msg != MSG_RESET) {
        // A container the source built: its own header fits its handle.
        const size_t bytes = GlobalSize(cap.hContainer);
        const auto* p = static_cast<const BYTE*>(GlobalLock(cap.hContainer));
        require(p && bytes >= 6);
        if (cap.ConType == TWON_ENUMERATION || cap.ConType == TWON_ARRAY) {
            TW_UINT32 n;
            std::memcpy(&n, p + 2, 4);
            require((cap.ConType == TWON_ARRAY ? 6 : 14) + size_t(n) * 2 <= bytes);
        }
        GlobalUnlock(cap.hContainer);
    }
    if (cap.hContainer) GlobalFree(cap.hContainer);
    return 0;
}
