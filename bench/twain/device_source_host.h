// Benchmark helper: the source host with the image filter library bound and the simulated M714e
// started, once for the program.
#pragma once

#include "image_filter_binding.h"
#include "sim_device.h"
#include "source_host.h"

namespace twainsource::bench {

struct DeviceSourceHost {
    SourceHost host;
    m714e::test::SimDevice device;
    bool ok = false;
    DeviceSourceHost() { ok = host.source && BindImageFilter(host.source) && device.tryStart({}); }
    ~DeviceSourceHost() {
        device.stop();
        UnbindImageFilter();
    }
};

inline DeviceSourceHost& deviceSourceHost() {
    static DeviceSourceHost s;
    return s;
}

}  // namespace twainsource::bench
