// The USB walk over arbitrary control-code answers: host controllers, hubs and ports answer
// whatever the input says (root hub and hub names, node and connection information, string
// descriptors, lengths that lie), and the walk always ends with texts within their
// descriptors and a match record that agrees with itself.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "USBPrinters.h"
#include "win/plat_device.h"

namespace {

// The input, taken in order by every open and every answer; exhausted, everything fails.
struct Script {
    const uint8_t* data = nullptr;
    size_t size = 0;
    bool take(void* out, size_t n) {
        if (n > size) {
            size = 0;
            return false;
        }
        std::memcpy(out, data, n);
        data += n;
        size -= n;
        return true;
    }
};
Script g_script;

// Each answer: a flag byte (odd: success), the length the driver reports (2 bytes), then that
// many bytes, as far as the caller's buffer goes.
class ScriptedDevice : public plat::DeviceFile {
public:
    DWORD read(void*, DWORD, DWORD&) override { return ERROR_INVALID_FUNCTION; }
    DWORD write(const void*, DWORD, DWORD&) override { return ERROR_INVALID_FUNCTION; }
    void cancel() override {}
    DWORD control(DWORD, const void*, DWORD, void* out, DWORD outSize, DWORD& done,
                  const std::shared_ptr<plat::PendingIo>&) override {
        uint8_t flag = 0;
        uint16_t reported = 0;
        if (!g_script.take(&flag, 1) || !g_script.take(&reported, 2) || !(flag & 1)) return ERROR_GEN_FAILURE;
        const size_t n = std::min<size_t>(reported, outSize);
        if (n && !g_script.take(out, n)) return ERROR_GEN_FAILURE;
        done = (flag & 2) ? reported : DWORD(n);  // a driver that overstates what it wrote
        return ERROR_SUCCESS;
    }
};

std::shared_ptr<plat::DeviceFile> openScripted(std::u16string_view, DWORD, DWORD& error) {
    uint8_t opens = 0;
    if (g_script.take(&opens, 1) && (opens & 1)) return std::make_shared<ScriptedDevice>();
    error = ERROR_FILE_NOT_FOUND;
    return nullptr;
}

void check(bool holds) {
    if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (plat::registerDeviceDriver(u"HCD", openScripted),
                                    plat::registerDeviceDriver(u"USB#", openScripted), true);
    (void)registered;
    g_script = {data, size};
    PrinterToInstall model{};
    CopyField(model.USBVendor, WTEXT("0000"));
    CopyField(model.USBProductID, WTEXT("0000"));
    CUSB_2000 usb;
    check(usb.FindHostControllers() <= 8);
    usb.OpenHubs();
    usb.WalkPorts();
    USBMatch match;
    match.Model = &model;
    const int counted = usb.FindMatchingDevices(&match);
    check(counted == match.Count && size_t(counted) == match.Products.size());
    // A string descriptor holds at most 131 - 2 bytes of text.
    for (const auto* texts : {&match.Instances, &match.Products})
        for (const USBText& text : *texts) check(!text.empty() && text.size() <= 64);
    return 0;
}
