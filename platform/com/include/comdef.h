// The compiler's COM support class for failed calls: _com_error carries the HRESULT and the
// error information object, and _com_issue_error throws one.
#pragma once

#include "objbase.h"

class _com_error {
public:
    explicit _com_error(HRESULT hr, IErrorInfo* perrinfo = nullptr, bool fAddRef = false) : m_hr(hr), m_info(perrinfo) {
        if (m_info != nullptr && fAddRef) m_info->AddRef();
    }
    _com_error(const _com_error& that) : m_hr(that.m_hr), m_info(that.m_info) {
        if (m_info != nullptr) m_info->AddRef();
    }
    _com_error& operator=(const _com_error& that) {
        if (this != &that) {
            if (that.m_info != nullptr) that.m_info->AddRef();
            if (m_info != nullptr) m_info->Release();
            m_hr = that.m_hr;
            m_info = that.m_info;
        }
        return *this;
    }
    virtual ~_com_error() {
        if (m_info != nullptr) m_info->Release();
    }
    HRESULT Error() const { return m_hr; }
    // The error information with a reference for the caller, or null.
    IErrorInfo* ErrorInfo() const {
        if (m_info != nullptr) m_info->AddRef();
        return m_info;
    }

private:
    HRESULT m_hr;
    IErrorInfo* m_info;
};

[[noreturn]] inline void _com_issue_error(HRESULT hr) { throw _com_error(hr); }
[[noreturn]] inline void _com_issue_errorex(HRESULT hr, IUnknown*, REFIID) { throw _com_error(hr); }
