// The PKI layer's failures: the exception family with its class codes, the message each
// builds from an identifier, a where text and a value, the trace hook that discards what the
// top of the layer reports, and the allocation-failure handler that turns memory exhaustion
// inside the layer into pki::bad_alloc.
#pragma once

#include <cstdint>
#include <string>

namespace pki {

// Error codes every class uses; the classes add their own above these.
enum : int32_t {
    kCodePlatformCall = 1,   // the value is the last-error code read right after the call
    kCodePrecondition = 2,   // the value is 0
    kCodeAllocation = 3,     // the value is the number of bytes asked for
};

class ErrorException {
public:
    // message = identifier + " [ Function = " + where + ", Value = 0x" + hex(value) + " ] \r\n"
    ErrorException(int32_t code, const std::string& identifier, const std::string& where, uint32_t value);
    virtual ~ErrorException() = default;
    ErrorException(const ErrorException&) = default;
    ErrorException& operator=(const ErrorException&) = default;

    std::string getMessage() const { return message_; }
    int32_t getErrorCode() const { return code_; }
    virtual int32_t getType() const { return 0; }

private:
    int32_t code_;
    std::string message_;
};

#define PKI_EXCEPTION(Name, Type)                                                               \
    class Name : public ErrorException {                                                        \
    public:                                                                                     \
        Name(int32_t code, const std::string& identifier, const std::string& where, uint32_t value) \
            : ErrorException(code, identifier, where, value) {}                                 \
        int32_t getType() const override { return Type; }                                      \
    };
PKI_EXCEPTION(CertificateException, 1)
PKI_EXCEPTION(CertificateDBException, 2)
PKI_EXCEPTION(CRLException, 3)
PKI_EXCEPTION(HashException, 5)
PKI_EXCEPTION(P7SignedException, 7)
PKI_EXCEPTION(PrivateKeyException, 8)
PKI_EXCEPTION(VerifierException, 9)
#undef PKI_EXCEPTION

// Thrown only by the layer's allocation-failure handler.
struct bad_alloc {};

// A caught error converted by an outer layer: the caught message directly followed by the
// outer identifier, value 0, so the message grows one line a layer, innermost first.
template <class Outer>
Outer convert(const ErrorException& caught, int32_t code, const std::string& identifier, const std::string& where) {
    return Outer(code, caught.getMessage() + identifier, where, 0);
}

// The text a top-level caller traces: "ErrorID = <id>\r\nMessage = <message>".
std::string traceText(const std::string& identifier, const ErrorException& caught);

// The layer's trace hook: takes the finished text and discards it. Nothing reaches a file, a
// log or the debugger, so no key or data byte can leave this way either.
void traceError(std::string text);

// While one of these lives, allocation failures throw pki::bad_alloc; the handler that was in
// place before the first one is put back when the last one ends, so the layer leaves the
// process's handler as it found it.
class AllocationFailureHandler {
public:
    AllocationFailureHandler();
    ~AllocationFailureHandler();
    AllocationFailureHandler(const AllocationFailureHandler&) = delete;
    AllocationFailureHandler& operator=(const AllocationFailureHandler&) = delete;
};

}  // namespace pki
