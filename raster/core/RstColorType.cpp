// RstColorType: the eleven shared instances, each built once on first use.
#include "RstColorType.h"

#include <mutex>
#include <new>

// Builds an instance once, even when several threads ask first at the same time. Instances are
// never deleted (headers anywhere may still point at them during program exit) and live in the
// module's own storage, so that a module unloaded after its work leaves nothing on the heap.
struct RstColorTypeFactory {
    template <class T>
    static const T* once(std::once_flag& flag, const T*& slot, unsigned char* storage) {
        std::call_once(flag, [&slot, storage] { slot = new (storage) T; });
        return slot;
    }
};

// Each instance in storage of its own (the L*a*b* class has two).
#define RST_COLOR_INSTANCE(Class, Function)                           \
    const Class* Class::Function() {                                  \
        static std::once_flag flag;                                   \
        static const Class* slot = nullptr;                           \
        alignas(Class) static unsigned char storage[sizeof(Class)];   \
        return RstColorTypeFactory::once<Class>(flag, slot, storage); \
    }

RST_COLOR_INSTANCE(RstRGBColorType, instance)
RST_COLOR_INSTANCE(RstGrayColorType, instance)
RST_COLOR_INSTANCE(RstGrayReverseColorType, instance)
RST_COLOR_INSTANCE(RstYCbCrColorType, instance)
RST_COLOR_INSTANCE(RstHSLColorType, instance)
RST_COLOR_INSTANCE(RstCMYColorType, instance)
RST_COLOR_INSTANCE(RstCMYKColorType, instance)
RST_COLOR_INSTANCE(RstLABColorType, instance)
RST_COLOR_INSTANCE(RstLABColorType, itu_instance)
RST_COLOR_INSTANCE(RstLstarColorType, instance)
RST_COLOR_INSTANCE(RstColorType, none)

#undef RST_COLOR_INSTANCE

const RstColorType* RstColorType::rgb() { return RstRGBColorType::instance(); }
const RstColorType* RstColorType::gray() { return RstGrayColorType::instance(); }
const RstColorType* RstColorType::gray_reverse() { return RstGrayReverseColorType::instance(); }
const RstColorType* RstColorType::ycbcr() { return RstYCbCrColorType::instance(); }
const RstColorType* RstColorType::cmy() { return RstCMYColorType::instance(); }
const RstColorType* RstColorType::cmyk() { return RstCMYKColorType::instance(); }
const RstColorType* RstColorType::lstar() { return RstLstarColorType::instance(); }
