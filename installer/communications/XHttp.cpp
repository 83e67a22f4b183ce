// The download follows the library's asynchronous road: each call that answers "pending" is
// waited for on an event the status callback sets, and every wait also watches the caller's
// cancel event. Two things a download must not do: take an error page for the content (only a
// 2xx answer is content), and fall back from HTTPS to plain HTTP (only a caller's own ask goes
// over plain HTTP).
#include "XHttp.h"

#include <wininet.h>

#include <memory>

#include "RegistryKey.h"
#include "SimpleFile.h"
#include "User.h"
#include "ZantoException.h"
#include "wtext.h"

namespace {

constexpr const WCHAR* kAgent = WTEXT("Zanto Download Manager");
constexpr const char* kMethod = "XHttp::DownloadHttpContent";
constexpr DWORD kReadBytes = 16384;

// What a download shares with the status callback.
struct Progress {
    volatile DWORD asyncError = 0;
    volatile int phase = 0;  // 1 connecting, 2 request and reading
    volatile bool noMoreData = false;
    HANDLE connected = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE requested = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE completed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ~Progress() {
        for (HANDLE h : {connected, requested, completed})
            if (h) CloseHandle(h);
    }
};

VOID CALLBACK OnStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD) {
    auto* p = reinterpret_cast<Progress*>(context);
    if (!p) return;
    switch (status) {
    case INTERNET_STATUS_HANDLE_CREATED: SetEvent(p->phase == 1 ? p->connected : p->requested); break;
    case INTERNET_STATUS_REQUEST_COMPLETE: {
        const auto* result = static_cast<const INTERNET_ASYNC_RESULT*>(info);
        if (result && !result->dwResult) p->asyncError = result->dwError ? result->dwError : GetLastError();
        if (p->phase == 2) SetEvent(p->completed);
        break;
    }
    case INTERNET_STATUS_RESPONSE_RECEIVED:
        if (p->phase == 2 && info && *static_cast<const DWORD*>(info) == 0) p->noMoreData = true;
        break;
    default: break;
    }
}

// The handles of one download, released whatever happens.
struct Handles {
    HINTERNET session = nullptr, connection = nullptr, request = nullptr;
    ~Handles() {
        for (HINTERNET h : {request, connection, session})
            if (h) {
                InternetSetStatusCallbackW(h, nullptr);
                InternetCloseHandle(h);
            }
    }
};

CXString ProtocolsKeyPath() { return User::GetUserBasePathFromRegistry(true) + WTEXT("HTTP_DOWNLOAD_PROTOCOLS"); }

}  // namespace

XHttp::XHttp() : m_cancel(nullptr) {}

XHttp::XHttp(HANDLE cancel) : m_cancel(cancel) {}

XHttp& XHttp::operator=(const XHttp& other) {
    m_cancel = other.m_cancel;
    return *this;
}

bool XHttp::Download(const CXString& server, const CXString& path, ByteBuffer& buffer, bool direct, const WCHAR* user,
                     const WCHAR* password, int protocol, DWORD& error) {
    error = 0;
    Progress progress;
    Handles h;
    // A wait for `event` that a set cancel event ends first: false then.
    auto wait = [&](HANDLE event) {
        HANDLE both[2] = {event, m_cancel};
        return WaitForMultipleObjects(m_cancel ? 2 : 1, both, FALSE, INFINITE) == WAIT_OBJECT_0;
    };
    auto cancelled = [&] { return m_cancel && WaitForSingleObject(m_cancel, 0) == WAIT_OBJECT_0; };
    try {
        h.session = InternetOpenW(kAgent, direct ? INTERNET_OPEN_TYPE_DIRECT : INTERNET_OPEN_TYPE_PRECONFIG, nullptr,
                                  nullptr, INTERNET_FLAG_ASYNC);
        if (!h.session) ZANTO_THROW(ExceptionHTTP, kMethod, WTEXT("InternetOpen failed"));
        if (InternetSetStatusCallbackW(h.session, OnStatus) == INTERNET_INVALID_STATUS_CALLBACK)
            ZANTO_THROW(ExceptionHTTP, kMethod, WTEXT("InternetSetStatusCallback failed"));
        const DWORD_PTR context = reinterpret_cast<DWORD_PTR>(&progress);
        progress.phase = 1;
        h.connection = InternetConnectW(h.session, server, INTERNET_PORT(protocol == HTTP_PROTOCOL_HTTPS ? 443 : 80), user,
                                        password, INTERNET_SERVICE_HTTP, 0, context);
        if (!h.connection) {
            if (GetLastError() != ERROR_IO_PENDING) ZANTO_THROW(ExceptionHTTP, kMethod, WTEXT("InternetConnect failed"));
            if (!wait(progress.connected)) return false;
        }
        progress.phase = 2;
        DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE;
        if (protocol == HTTP_PROTOCOL_HTTPS) flags |= INTERNET_FLAG_SECURE;
        h.request = HttpOpenRequestW(h.connection, WTEXT("GET"), path, nullptr, nullptr, nullptr, flags, context);
        if (!h.request) {
            if (GetLastError() != ERROR_IO_PENDING) ZANTO_THROW(ExceptionHTTP, kMethod, WTEXT("HttpOpenRequest failed"));
            if (!wait(progress.requested)) return false;
        }
        if (!HttpSendRequestW(h.request, nullptr, 0, nullptr, 0)) {
            if (GetLastError() != ERROR_IO_PENDING) {
                error = GetLastError();
                ZANTO_THROW(ExceptionHTTP, kMethod, WTEXT("HttpSendRequest failed"));
            }
            if (!wait(progress.completed)) return false;
        }
        if (progress.asyncError) {
            error = progress.asyncError;
            return false;
        }
        // An error page (404, 500, a redirect not followed) is no content.
        DWORD status = 0, size = sizeof status;
        if (!HttpQueryInfoW(h.request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr) ||
            status < 200 || status > 299)
            return false;
        std::unique_ptr<unsigned char[]> block(new unsigned char[kReadBytes]);
        for (;;) {
            if (cancelled()) return false;
            DWORD got = 0;
            if (!InternetReadFile(h.request, block.get(), kReadBytes, &got)) {
                if (GetLastError() != ERROR_IO_PENDING) {
                    error = GetLastError();
                    return false;
                }
                if (!wait(progress.completed) || progress.asyncError) return false;
            }
            if (got) buffer.appendLpbyte(block.get(), got);
            if (got == 0 || progress.noMoreData) return true;
        }
    } catch (const ExceptionHTTP&) {
        if (!error) error = GetLastError();
        return false;
    }
}

namespace {

// A failed download leaves its own error as the thread's last one (a refused redirect's, a
// connection's), not what the library's last pending call left there.
bool Outcome(bool ok, DWORD error) {
    if (!ok && error) SetLastError(error);
    return ok;
}

}  // namespace

bool XHttp::DownloadHttpContent(const CXString& server, const CXString& path, ByteBuffer& buffer, bool direct,
                                const WCHAR* user, const WCHAR* password, int protocol) {
    DWORD error = 0;
    const bool ok = Download(server, path, buffer, direct, user, password, protocol, error);
    return Outcome(ok, error);
}

bool XHttp::DownloadHttpContent(const CXString& server, const CXString& path, ByteBuffer& buffer, bool direct,
                                const WCHAR* user, const WCHAR* password) {
    RegistryKey user_root(HKEY_CURRENT_USER, false);
    RegistryKey key = RegistryKey::CreateRegistryKey(user_root, ProtocolsKeyPath(), KEY_ALL_ACCESS);
    // Every server is first asked over HTTPS, and once asked so it is never dropped to plain
    // HTTP: whoever keeps its port 443 from answering would get every later download in the
    // clear. Plain HTTP goes only to a caller that asks for it itself. A plain-HTTP entry that
    // an earlier release's fallback left is such a drop, not a choice, and goes with the next
    // download that works.
    const LONG remembered = key.GetLongValue(server, HTTP_PROTOCOL_HTTPS);
    DWORD error = 0;
    if (!Download(server, path, buffer, direct, user, password, HTTP_PROTOCOL_HTTPS, error)) return Outcome(false, error);
    if (remembered != HTTP_PROTOCOL_HTTPS) key.SetLongValue(server, HTTP_PROTOCOL_HTTPS);
    return true;
}

bool XHttp::DownloadHttpContentToFile(const CXString& server, const CXString& path, const CXString& file, bool direct,
                                      const WCHAR* user, const WCHAR* password, int protocol) {
    ByteBuffer buffer;
    const bool ok = protocol == HTTP_PROTOCOL_ANY ? DownloadHttpContent(server, path, buffer, direct, user, password)
                                                  : DownloadHttpContent(server, path, buffer, direct, user, password, protocol);
    if (!ok) return false;
    SimpleFile(file).WriteTheFile(buffer);
    return true;
}

bool XHttp::DownloadHttpContentToFileUsingFullURL(const CXString& url, const CXString& file, bool direct,
                                                  const WCHAR* user, const WCHAR* password, int protocol) {
    CXString rest = url, lower = url;
    lower.MakeLower();
    for (const WCHAR* scheme : {WTEXT("http://"), WTEXT("https://")}) {
        if (lower.Find(scheme) >= 0) {
            rest = rest.Mid(int(WStringView(scheme).size()));
            break;
        }
    }
    const int slash = rest.Find(WTEXT('/'));
    const CXString server = slash < 0 ? CXString() : rest.Left(slash);
    const CXString path = slash < 0 ? rest : rest.Mid(slash + 1);
    return DownloadHttpContentToFile(server, path, file, direct, user, password, protocol);
}
