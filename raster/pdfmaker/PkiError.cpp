// The PKI layer's messages, trace hook and allocation-failure handler.
#include "PkiError.h"

#include <cstdio>
#include <mutex>
#include <new>

namespace pki {

ErrorException::ErrorException(int32_t code, const std::string& identifier, const std::string& where, uint32_t value)
    : code_(code) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", unsigned(value));
    message_ = identifier + " [ Function = " + where + ", Value = 0x" + hex + " ] \r\n";
}

std::string traceText(const std::string& identifier, const ErrorException& caught) {
    return "ErrorID = " + identifier + "\r\nMessage = " + caught.getMessage();
}

void traceError(std::string text) { (void)text; }

namespace {

std::mutex g_handlerLock;
int g_handlerUsers = 0;
std::new_handler g_previousHandler = nullptr;

[[noreturn]] void throwBadAlloc() { throw pki::bad_alloc(); }

}  // namespace

AllocationFailureHandler::AllocationFailureHandler() {
    std::lock_guard<std::mutex> hold(g_handlerLock);
    if (g_handlerUsers++ == 0) g_previousHandler = std::set_new_handler(throwBadAlloc);
}

AllocationFailureHandler::~AllocationFailureHandler() {
    std::lock_guard<std::mutex> hold(g_handlerLock);
    if (--g_handlerUsers == 0) std::set_new_handler(g_previousHandler);
}

}  // namespace pki
