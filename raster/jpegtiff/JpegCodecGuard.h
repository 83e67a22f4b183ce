// JpegCodecGuard: the JPEG glue's own mutex, under which the codec's process-wide tables are
// built at program start-up, freed at exit, and loaded together with the creation of each
// encoder, so two writers created at once never mix their base tables.
#pragma once

#include "RstMutex.h"

class JpegCodecGuard {
public:
    // Made, with the codec's start-up run under its mutex, at the library's static
    // initialisation (or first use, whichever comes first); shut down at exit.
    static JpegCodecGuard& instance();

    RstMutex& mutex() { return mutex_; }
    int startup_status() const { return startup_status_; }

    JpegCodecGuard(const JpegCodecGuard&) = delete;
    JpegCodecGuard& operator=(const JpegCodecGuard&) = delete;

private:
    JpegCodecGuard();
    ~JpegCodecGuard();

    RstMutex mutex_;
    int startup_status_ = 0;
};
