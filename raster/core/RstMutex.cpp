// RstMutex: the library instance.
#include "RstMutex.h"

#include <new>

RstMutex& RstMutex::library() {
    // Never destroyed: reporters running in static destructors at exit still need the lock. It
    // lives in the module's own storage, not on the heap, so that a module unloaded after its
    // work leaves nothing behind.
    alignas(RstMutex) static unsigned char storage[sizeof(RstMutex)];
    static RstMutex* instance = new (storage) RstMutex;
    return *instance;
}
