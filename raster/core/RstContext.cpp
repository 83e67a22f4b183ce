// RstContext: building the context once, reporting, and the status exchange.
#include "RstContext.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "RstMutex.h"
#include "RstStatus.h"

int RstObserver::notify(const void*, int& status, const char*) { throw RstStatus(status); }

RstObserver* RstObserver::create() {
    RstObserver* observer = new (std::nothrow) RstObserver;
    if (!observer) rst_report(RST_ERROR_MEMORY, "RstObserver::create()");
    return observer;
}

// The library keeps no log: a text that nobody listens for is dropped.
void RstMessager::message(const void*, int&, const char*) {}

RstMessager* RstMessager::create() {
    RstMessager* messager = new (std::nothrow) RstMessager;
    if (!messager) rst_report(RST_ERROR_MEMORY, "RstMessager::create()");
    return messager;
}

RstContext::RstContext(RstObserver* observer, RstMessager* messager)
    : observer_(observer), messager_(messager) {
    for (bool& on : format_switches_) on = true;
}

RstContext::~RstContext() {
    delete observer_;
    delete messager_.load();
}

RstMessager* RstContext::exchange_messager(RstMessager* messager) {
    RstLock lock(RstMutex::library());
    return messager_.exchange(messager, std::memory_order_acq_rel);
}

namespace {
// The last reported text of this thread, kept as report keeps the status: without a lock and
// without allocating, and in a buffer that needs no destructor, so reporters in static
// destructors still find it. The library's texts are a class, a method and a short reason;
// a longer one keeps its beginning.
thread_local char t_last_text[512];

void keep_text(const char* text) {
    const size_t n = text ? std::min(std::strlen(text), sizeof t_last_text - 1) : 0;
    if (n) std::memcpy(t_last_text, text, n);
    t_last_text[n] = '\0';
}
}  // namespace

int RstContext::report(const void* object, int& status, const char* text) {
    if (RstMessager* messager = messager_.load(std::memory_order_acquire)) messager->message(object, status, text);
    last_status_.store(status, std::memory_order_release);
    keep_text(text);
    if (status <= 0 && observer_) return observer_->notify(object, status, text);
    return status;
}

void RstContext::refuse(const void* object, int status, const char* text) {
    if (RstMessager* messager = messager_.load(std::memory_order_acquire)) messager->message(object, status, text);
    last_status_.store(status, std::memory_order_release);
    keep_text(text);
}

int RstContext::exchange_status(int status) {
    // A status passed on silently has no text of its own.
    keep_text(nullptr);
    RstLock lock(RstMutex::library());
    return last_status_.exchange(status, std::memory_order_acq_rel);
}

std::string RstContext::last_text() const { return t_last_text; }

bool RstContext::format_switch(int index) const {
    return index >= 0 && index < kFormatSwitches && format_switches_[index];
}

void RstContext::set_format_switch(int index, bool on) {
    if (index >= 0 && index < kFormatSwitches) format_switches_[index] = on;
}

namespace {
// Published only once fully built; a report made while it is being built finds none.
std::atomic<RstContext*> g_context{nullptr};
}  // namespace

RstContext* rst_context() {
    if (RstContext* context = g_context.load(std::memory_order_acquire)) return context;
    RstLock lock(RstMutex::library());
    if (RstContext* context = g_context.load(std::memory_order_acquire)) return context;
    // Lives for the life of the process, so reporters in static destructors still find it, and
    // in the module's own storage rather than on the heap: a module unloaded after its work
    // leaves nothing behind.
    alignas(RstObserver) static unsigned char observer[sizeof(RstObserver)];
    alignas(RstMessager) static unsigned char messager[sizeof(RstMessager)];
    alignas(RstContext) static unsigned char storage[sizeof(RstContext)];
    RstContext* context = new (storage) RstContext(new (observer) RstObserver, new (messager) RstMessager);
    g_context.store(context, std::memory_order_release);
    return context;
}

int rst_report(int status, const char* text, const void* object) {
    RstContext* context = rst_context();
    if (!context) return status;
    return context->report(object, status, text);
}

void rst_refuse(int status, const char* text, const void* object) {
    if (RstContext* context = rst_context()) context->refuse(object, status, text);
}

const char* rst_version() { return "3.7.2.1(with static runtime-lib)-tzps"; }
