// Streams over global memory blocks: the block grows with writes, its size is the stream's
// size, and the block is freed with the stream only when the creator asked for that.
#include <objbase.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

class HGlobalStream final : public IStream {
public:
    HGlobalStream(HGLOBAL block, bool deleteOnRelease, ULONGLONG size)
        : m_block(block), m_deleteOnRelease(deleteOnRelease), m_size(size) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (ppv == nullptr) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ISequentialStream || riid == IID_IStream) {
            *ppv = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG left = --m_refs;
        if (left == 0) {
            if (m_deleteOnRelease) (void)GlobalFree(m_block);
            delete this;
        }
        return left;
    }

    STDMETHODIMP Read(void* pv, ULONG cb, ULONG* pcbRead) override {
        ULONG n = 0;
        if (m_position < m_size) n = ULONG(std::min<ULONGLONG>(cb, m_size - m_position));
        if (n > 0) {
            const auto* base = static_cast<const BYTE*>(GlobalLock(m_block));
            std::memcpy(pv, base + m_position, n);
            (void)GlobalUnlock(m_block);
            m_position += n;
        }
        if (pcbRead != nullptr) *pcbRead = n;
        return S_OK;
    }
    STDMETHODIMP Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
        if (pcbWritten != nullptr) *pcbWritten = 0;
        if (cb == 0) return S_OK;
        if (!ensure(m_position + cb)) return STG_E_MEDIUMFULL;
        auto* base = static_cast<BYTE*>(GlobalLock(m_block));
        std::memcpy(base + m_position, pv, cb);
        (void)GlobalUnlock(m_block);
        m_position += cb;
        if (m_position > m_size) m_size = m_position;
        if (pcbWritten != nullptr) *pcbWritten = cb;
        return S_OK;
    }
    STDMETHODIMP Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override {
        LONGLONG base = 0;
        switch (origin) {
            case STREAM_SEEK_SET: base = 0; break;
            case STREAM_SEEK_CUR: base = LONGLONG(m_position); break;
            case STREAM_SEEK_END: base = LONGLONG(m_size); break;
            default: return STG_E_INVALIDFUNCTION;
        }
        if (base + move.QuadPart < 0) return STG_E_INVALIDFUNCTION;
        m_position = ULONGLONG(base + move.QuadPart);
        if (newPosition != nullptr) newPosition->QuadPart = m_position;
        return S_OK;
    }
    STDMETHODIMP SetSize(ULARGE_INTEGER size) override {
        if (!ensure(size.QuadPart)) return STG_E_MEDIUMFULL;
        m_size = size.QuadPart;
        return S_OK;
    }
    STDMETHODIMP CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override {
        ULONGLONG n = m_position < m_size ? std::min<ULONGLONG>(cb.QuadPart, m_size - m_position) : 0;
        ULONG written = 0;
        HRESULT hr = S_OK;
        if (n > 0) {
            const auto* base = static_cast<const BYTE*>(GlobalLock(m_block));
            hr = target->Write(base + m_position, ULONG(n), &written);
            (void)GlobalUnlock(m_block);
            m_position += n;
        }
        if (pcbRead != nullptr) pcbRead->QuadPart = n;
        if (pcbWritten != nullptr) pcbWritten->QuadPart = written;
        return hr;
    }
    STDMETHODIMP Commit(DWORD) override { return S_OK; }
    STDMETHODIMP Revert() override { return S_OK; }
    STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP Stat(STATSTG* stat, DWORD) override {
        if (stat == nullptr) return E_POINTER;
        std::memset(stat, 0, sizeof *stat);
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = m_size;
        return S_OK;
    }
    STDMETHODIMP Clone(IStream**) override { return E_NOTIMPL; }

    HGLOBAL block() const { return m_block; }

private:
    ~HGlobalStream() = default;

    // The block is kept exactly as large as the stream, so GlobalSize of the block that
    // GetHGlobalFromStream hands out is the stream's length.
    bool ensure(ULONGLONG size) {
        if (size <= GlobalSize(m_block)) return true;
        HGLOBAL bigger = GlobalReAlloc(m_block, SIZE_T(size), GMEM_MOVEABLE);
        if (bigger == nullptr) return false;
        m_block = bigger;
        return true;
    }

    std::atomic<ULONG> m_refs{1};
    HGLOBAL m_block;
    bool m_deleteOnRelease;
    ULONGLONG m_size;
    ULONGLONG m_position = 0;
};

}  // namespace

extern "C" HRESULT WINAPI CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm) {
    if (ppstm == nullptr) return E_INVALIDARG;
    *ppstm = nullptr;
    ULONGLONG size = 0;
    if (hGlobal == nullptr) {
        hGlobal = GlobalAlloc(GMEM_MOVEABLE, 0);
        if (hGlobal == nullptr) return E_OUTOFMEMORY;
    } else {
        size = GlobalSize(hGlobal);
    }
    *ppstm = new HGlobalStream(hGlobal, fDeleteOnRelease != FALSE, size);
    return S_OK;
}

extern "C" HRESULT WINAPI GetHGlobalFromStream(LPSTREAM pstm, HGLOBAL* phglobal) {
    if (pstm == nullptr || phglobal == nullptr) return E_INVALIDARG;
    auto* stream = dynamic_cast<HGlobalStream*>(pstm);
    if (stream == nullptr) return E_INVALIDARG;
    *phglobal = stream->block();
    return S_OK;
}
