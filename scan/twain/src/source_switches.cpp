// The module-wide switches.
#include "source_switches.h"

namespace twainsource {

SourceSwitches& Switches() {
    static SourceSwitches s;
    return s;
}

}  // namespace twainsource
