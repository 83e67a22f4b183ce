// The guard's start-up and shut-down.
#include "JpegCodecGuard.h"

#include "jpeg_codec.h"

JpegCodecGuard& JpegCodecGuard::instance() {
    static JpegCodecGuard guard;
    return guard;
}

JpegCodecGuard::JpegCodecGuard() {
    RstLock lock(mutex_);
    startup_status_ = JpegCodec_Startup();
}

JpegCodecGuard::~JpegCodecGuard() {
    RstLock lock(mutex_);
    JpegCodec_Shutdown();
}

namespace {

// Start-up at static initialisation, as the library does it; JpegEncodeStream refers to the
// guard, so this file is linked wherever the glue is.
[[maybe_unused]] JpegCodecGuard& g_startup = JpegCodecGuard::instance();

}  // namespace
