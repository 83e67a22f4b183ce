// RstMutex: the library instance.
#include "RstMutex.h"

#include <new>

RstMutex& RstMutex::library() {
    // Never destroyed: reporters running in static destructors at exit still need the lock.
    static RstMutex* instance = new RstMutex;
    return *instance;
}
