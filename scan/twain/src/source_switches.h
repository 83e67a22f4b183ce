// The source's four switches of the user's driver key, kept module-wide: whether the device
// scans gray itself, whether 1-bit device lines are inverted, colour matching to sRGB and the
// debug copies. They start at the values a machine without the key has.
#pragma once

namespace twainsource {

struct SourceSwitches {
    bool useHardwareGrayScale = true;
    bool monoBitReverse = true;
    bool convertToSrgb = true;
    bool rawDataSave = false;
};

SourceSwitches& Switches();

}  // namespace twainsource
