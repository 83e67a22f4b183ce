// Shared pieces of the window-layer tests: a log of what window procedures received (from any
// thread), a class registered for one test case, and a captured debugger output.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <winuser.h>

#include <mutex>
#include <string>
#include <vector>

#include "win/plat_debug.h"

namespace uitest {

struct Received {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    DWORD thread;
};

class MessageLog {
public:
    void add(HWND h, UINT m, WPARAM w) {
        std::lock_guard<std::mutex> hold(lock_);
        entries_.push_back({h, m, w, GetCurrentThreadId()});
    }
    std::vector<Received> entries() {
        std::lock_guard<std::mutex> hold(lock_);
        return entries_;
    }
    // The messages among `only` that reached the windows, in order, as (window, message).
    std::vector<std::pair<HWND, UINT>> of(std::initializer_list<UINT> only) {
        std::vector<std::pair<HWND, UINT>> out;
        for (const Received& r : entries())
            for (UINT m : only)
                if (r.msg == m) out.emplace_back(r.hwnd, r.msg);
        return out;
    }
    void clear() {
        std::lock_guard<std::mutex> hold(lock_);
        entries_.clear();
    }

private:
    std::mutex lock_;
    std::vector<Received> entries_;
};

inline MessageLog& log() {
    static MessageLog l;
    return l;
}

// Records every message and leaves it to the default.
inline LRESULT CALLBACK recordingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    log().add(h, m, w);
    return DefWindowProcW(h, m, w, l);
}

inline HINSTANCE testModule() { return GetModuleHandleW(nullptr); }

// A class of the test program's module for one case; unregistered (with the log cleared) when
// the case ends, after the case destroyed its windows.
class TestClass {
public:
    TestClass(LPCWSTR name, WNDPROC proc, int wndExtra = 0, UINT style = 0, HINSTANCE module = testModule())
        : name_(name), module_(module) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = style;
        wc.lpfnWndProc = proc;
        wc.cbWndExtra = wndExtra;
        wc.hInstance = module;
        wc.lpszClassName = name;
        atom_ = RegisterClassExW(&wc);
        EXPECT_NE(atom_, 0) << "cannot register the test class";
        log().clear();
    }
    ~TestClass() {
        EXPECT_TRUE(UnregisterClassW(name_.c_str(), module_)) << "a window of the class is left";
        log().clear();
    }
    TestClass(const TestClass&) = delete;
    TestClass& operator=(const TestClass&) = delete;
    ATOM atom() const { return atom_; }
    LPCWSTR name() const { return name_.c_str(); }
    HWND create(DWORD style = WS_OVERLAPPED, HWND parent = nullptr, int id = 0, LPCWSTR text = u"") const {
        return CreateWindowExW(0, name_.c_str(), text, style, 0, 0, 100, 50, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), module_, nullptr);
    }

private:
    std::u16string name_;
    HINSTANCE module_;
    ATOM atom_ = 0;
};

// Debugger output of one case.
class CapturedDebugOutput {
public:
    CapturedDebugOutput() {
        previous_ = plat::setDebugSink([this](std::u16string_view text) {
            std::lock_guard<std::mutex> hold(lock_);
            lines_.emplace_back(text);
        });
    }
    ~CapturedDebugOutput() { (void)plat::setDebugSink(previous_); }  // the sink replaced is ours
    CapturedDebugOutput(const CapturedDebugOutput&) = delete;
    CapturedDebugOutput& operator=(const CapturedDebugOutput&) = delete;
    std::vector<std::u16string> lines() {
        std::lock_guard<std::mutex> hold(lock_);
        return lines_;
    }
    size_t countContaining(std::u16string_view part) {
        size_t n = 0;
        for (const auto& l : lines())
            if (l.find(part) != std::u16string::npos) ++n;
        return n;
    }

private:
    std::mutex lock_;
    std::vector<std::u16string> lines_;
    plat::DebugSink previous_;
};

// Drains the calling thread's queue (dispatching what it takes); the messages taken.
inline std::vector<MSG> pump() {
    std::vector<MSG> out;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        out.push_back(m);
        (void)DispatchMessageW(&m);  // what the procedures answer is in the log
    }
    return out;
}

}  // namespace uitest
