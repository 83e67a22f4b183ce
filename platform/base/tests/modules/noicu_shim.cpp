// Preloaded into a test's child process, it makes every dlopen of an ICU library fail, as on a
// machine without ICU.
#include <dlfcn.h>

#include <cstring>

extern "C" __attribute__((visibility("default"))) void* dlopen(const char* file, int mode) {
    using Open = void* (*)(const char*, int);
    static const Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "dlopen"));
    if (file && std::strstr(file, "libicu")) return nullptr;
    return real(file, mode);
}
