// RstContext: the process-wide error context every raster failure is reported to, with its
// observer (throws for failures) and messager (receives every text; the default discards it, so
// the library writes no diagnostic output of its own).
#pragma once

#include <atomic>
#include <string>

class RstObserver {
public:
    virtual ~RstObserver() = default;
    // Default: throws RstStatus with the current value of status. Returns the status otherwise.
    virtual int notify(const void* object, int& status, const char* text);

    // The default observer, or none after reporting -1 "RstObserver::create()".
    static RstObserver* create();
};

class RstMessager {
public:
    virtual ~RstMessager() = default;
    // Default: does nothing.
    virtual void message(const void* object, int& status, const char* text);

    // The default messager, or none after reporting -1 "RstMessager::create()".
    static RstMessager* create();
};

class RstContext {
public:
    static constexpr int kFormatSwitches = 14;

    RstContext(RstObserver* observer, RstMessager* messager);
    ~RstContext();
    RstContext(const RstContext&) = delete;
    RstContext& operator=(const RstContext&) = delete;

    // Messager first, then the last status, then (for status <= 0) the observer, whose result
    // is returned; the default observer throws. Takes no lock.
    int report(const void* object, int& status, const char* text);

    // Stores status as the last status without telling messager or observer; returns the
    // status it replaces.
    int exchange_status(int status);

    // An answer, not a failure: a probe saying "not this kind" and why. Messager, last status
    // and last text as a report, but the observer is not told, so nothing is thrown.
    void refuse(const void* object, int status, const char* text);

    int last_status() const { return last_status_.load(std::memory_order_acquire); }

    // The text of the last report made on the calling thread ("<Class>::<method>() - <reason>",
    // at most 511 bytes), so that the caller of a failed create, initiate, read or write can say
    // what failed; empty before any report and after exchange_status on this thread. Per thread,
    // as pipelines are: another thread's pipeline failing meanwhile leaves the caller's text.
    std::string last_text() const;

    // Format probe switches: 0 TIFF, 1-3 TIFF classes, 4 JPEG family, 5 Exif, 6 BMP, 7 PNG,
    // 8 EDMICS MMR, 9 EDMICS run-length, 10 Sun raster, 11 CALS, 12 PDF, 13 GIF. All true.
    bool format_switch(int index) const;
    // Switches one format off (or on again); an index out of range changes nothing.
    void set_format_switch(int index, bool on);

    RstObserver* observer() const { return observer_; }
    RstMessager* messager() const { return messager_.load(std::memory_order_acquire); }

    // Puts `messager` (owned by the caller, or none) in place of the current one and returns
    // that one, which the caller then owns. Only tests listen this way; the library itself never
    // installs a messager.
    RstMessager* exchange_messager(RstMessager* messager);

private:
    RstObserver* observer_;
    std::atomic<RstMessager*> messager_;
    std::atomic<int> last_status_{1};
    bool format_switches_[kFormatSwitches];
};

// The context, built on first use under the library mutex; none when it cannot be allocated.
RstContext* rst_context();

// The reporting pattern of the library: fetch the context and report status with text. Returns
// the status after the report (reached for warnings, or when there is no context or observer).
int rst_report(int status, const char* text, const void* object = nullptr);
// The same for RstContext::refuse.
void rst_refuse(int status, const char* text, const void* object = nullptr);

// The library version text, which the PDF and document writers put into their output.
const char* rst_version();
