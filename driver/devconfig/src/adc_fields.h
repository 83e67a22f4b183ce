// The edit-field groups of the search dialogs: an IPv4 address in four numeric fields, an IPX
// address (network number and node) in hexadecimal, and the SNMP community. The address groups
// refuse a bad keystroke at once: the field gets its last accepted text back and the system
// beep sounds.
#pragma once

#include "adc_device.h"

namespace adc {

// The controls of the search dialogs.
enum AdcControl : int {
    kIdTcpIpRadio = 3204,
    kIdIpxRadio = 3205,
    kIdBroadcastCheck = 3206,
    kIdIpFirst = 3301,  // to 3304
    kIdIpxNetwork = 3305,
    kIdIpxNode = 3306,
    kIdCommunityHint = 3307,
    kIdCommunityLabel = 3308,
    kIdCommunity = 3309,
};

class AdcFieldGroup {
public:
    virtual ~AdcFieldGroup() = default;
    void setWindow(HWND dialog) { dialog_ = dialog; }
    virtual void enable(bool on) = 0;
    // An EN_CHANGE of control `id`; false when the control is none of the group's.
    virtual bool onChange(int id) = 0;
    // The value as text; false when the fields do not make one.
    virtual bool read(char* text, size_t size) const = 0;
    virtual void write(const char* text) = 0;
    // Sets the controls up in `dialog` and shows `text`.
    virtual void initialise(HWND dialog, const char* text) = 0;

protected:
    HWND dialog_ = nullptr;
};

// Four fields of up to 3 digits, each empty or below 256 while typing; an address only when
// all four hold numbers.
class IpAddressFields final : public AdcFieldGroup {
public:
    void enable(bool on) override;
    bool onChange(int id) override;
    bool read(char* text, size_t size) const override;
    void write(const char* text) override;
    void initialise(HWND dialog, const char* text) override;

private:
    char accepted_[4][4] = {};
    bool restoring_ = false;
};

// The network number (8 hexadecimal digits) and the node (12), shown in upper case; an address
// "network:node" only when both are whole.
class IpxAddressFields final : public AdcFieldGroup {
public:
    void enable(bool on) override;
    bool onChange(int id) override;
    bool read(char* text, size_t size) const override;
    void write(const char* text) override;
    void initialise(HWND dialog, const char* text) override;

private:
    char accepted_[2][13] = {};
    bool restoring_ = false;
};

// The community: up to 32 characters, masked with asterisks; the mask goes as soon as the field
// is emptied, so that a name typed anew is seen.
class CommunityField final : public AdcFieldGroup {
public:
    void enable(bool on) override;
    bool onChange(int id) override;
    // The text when every character is printable ASCII or a single-byte katakana of the code
    // page and none leads a double-byte character; false otherwise.
    bool read(char* text, size_t size) const override;
    void write(const char* text) override;
    void initialise(HWND dialog, const char* text) override;
    // The text the field was given when its dialog opened, masked again when it is not empty.
    void restore();

private:
    char opening_[kMaxCommunity + 1] = {};
};

}  // namespace adc
