// MessageCapture: a messager that keeps every text, installed in the error context.
#include "message_capture.h"

#include <mutex>

#include "RstContext.h"

namespace {

class Listener : public RstMessager {
public:
    void message(const void*, int& status, const char* text) override {
        std::lock_guard g(lock);
        texts.emplace_back(text ? text : "");
        codes.push_back(status);
    }
    mutable std::mutex lock;
    std::vector<std::string> texts;
    std::vector<int> codes;
};

}  // namespace

MessageCapture::MessageCapture() : listener_(new Listener) {
    previous_ = rst_context()->exchange_messager(listener_.get());
}

MessageCapture::~MessageCapture() { rst_context()->exchange_messager(previous_); }

std::vector<std::string> MessageCapture::lines() const {
    auto* l = static_cast<Listener*>(listener_.get());
    std::lock_guard g(l->lock);
    return l->texts;
}

std::vector<int> MessageCapture::statuses() const {
    auto* l = static_cast<Listener*>(listener_.get());
    std::lock_guard g(l->lock);
    return l->codes;
}
