// XHttp: one resource downloaded with an HTTP GET through the Internet client library in
// asynchronous mode, over HTTP or HTTPS, into a byte buffer or a file. A cancel event given to
// the constructor ends a download under way. The remembering form asks every server over HTTPS
// and never falls back to plain HTTP, which only a caller's explicit protocol 0 asks for; the
// user's registry keeps, per server, HTTPS as the protocol that last worked. Redirects are followed as the library follows
// them; a failed download leaves its error as the thread's last one (a refused redirect's
// ERROR_HTTP_REDIRECT_FAILED among them).
#pragma once

#include "ByteBuffer.h"
#include "NetCommApi.h"

class NETCOMM_API XHttp {
public:
    enum HTTP_DOWNLOAD_PROTOCOLS { HTTP_PROTOCOL_HTTP = 0, HTTP_PROTOCOL_HTTPS = 1, HTTP_PROTOCOL_ANY = 3 };

    XHttp();
    explicit XHttp(HANDLE cancel);
    XHttp(const XHttp& other) = default;
    XHttp& operator=(const XHttp& other);

    // "http://" or "https://" (any case) is dropped; the server is what comes before the first
    // '/', the path what follows it.
    bool DownloadHttpContentToFileUsingFullURL(const CXString& url, const CXString& file, bool direct, const WCHAR* user,
                                               const WCHAR* password, int protocol);
    // The file is written whole only after a download that succeeded; a failed one leaves it
    // as it was. Protocol 3 is the remembering form, 0 and 1 are tried alone.
    bool DownloadHttpContentToFile(const CXString& server, const CXString& path, const CXString& file, bool direct,
                                   const WCHAR* user, const WCHAR* password, int protocol);
    // Over HTTPS, with no fall back to plain HTTP; a plain-HTTP entry of an earlier release is
    // replaced by HTTPS once a download works.
    bool DownloadHttpContent(const CXString& server, const CXString& path, ByteBuffer& buffer, bool direct,
                             const WCHAR* user, const WCHAR* password);
    // One download with protocol 0 or 1; the body is appended to the buffer. Only a 2xx answer
    // succeeds.
    bool DownloadHttpContent(const CXString& server, const CXString& path, ByteBuffer& buffer, bool direct,
                             const WCHAR* user, const WCHAR* password, int protocol);

private:
    // As the explicit form; `error` is the failure's system code (0 when the server answered).
    bool Download(const CXString& server, const CXString& path, ByteBuffer& buffer, bool direct, const WCHAR* user,
                  const WCHAR* password, int protocol, DWORD& error);

    HANDLE m_cancel;
};
