// The Windows Internet client library as the suite calls it ("wininet.so"): sessions,
// connections and HTTP requests in asynchronous mode with their status notices, over libcurl.
// A server is reached only where the host root registers it (net/simulated_agents.h: the
// device's address and port 80 or 443 served on 127.0.0.1); a registered device without that
// port refuses the connection, and an address nothing answers times out on the platform clock.
// A request follows redirects as WinINet does (at most five; INTERNET_FLAG_NO_AUTO_REDIRECT
// leaves them to the caller), each only to a server the host root registers and never to
// another scheme; a redirect it refuses ends the request with ERROR_HTTP_REDIRECT_FAILED (or,
// between HTTP and HTTPS, ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR or _HTTPS_TO_HTTP_ON_REDIR),
// and InternetGetLastResponseInfoW on the thread it completed on tells why.
// Host settings: M714E_INTERNET_CA_FILE (the certificates an HTTPS server's is checked against;
// the system's store by default), M714E_INTERNET_PROXY (the preconfigured proxy; none by
// default), M714E_INTERNET_TIMEOUT_MS (how long a connection may stay silent, 30000 by default).
#pragma once

#include <windows.h>

typedef LPVOID HINTERNET;
typedef WORD INTERNET_PORT;

typedef VOID(CALLBACK* INTERNET_STATUS_CALLBACK)(HINTERNET hInternet, DWORD_PTR dwContext, DWORD dwInternetStatus,
                                                  LPVOID lpvStatusInformation, DWORD dwStatusInformationLength);
#define INTERNET_INVALID_STATUS_CALLBACK ((INTERNET_STATUS_CALLBACK)(LONG_PTR)-1)

typedef struct {
    DWORD_PTR dwResult;
    DWORD dwError;
} INTERNET_ASYNC_RESULT, *LPINTERNET_ASYNC_RESULT;

#define INTERNET_OPEN_TYPE_PRECONFIG 0
#define INTERNET_OPEN_TYPE_DIRECT 1
#define INTERNET_OPEN_TYPE_PROXY 3
#define INTERNET_FLAG_ASYNC 0x10000000

#define INTERNET_DEFAULT_HTTP_PORT 80
#define INTERNET_DEFAULT_HTTPS_PORT 443
#define INTERNET_SERVICE_HTTP 3

#define INTERNET_FLAG_RELOAD 0x80000000
#define INTERNET_FLAG_NO_CACHE_WRITE 0x04000000
#define INTERNET_FLAG_PRAGMA_NOCACHE 0x00000100
#define INTERNET_FLAG_SECURE 0x00800000
#define INTERNET_FLAG_NO_AUTO_REDIRECT 0x00200000

#define INTERNET_STATUS_RESPONSE_RECEIVED 41
#define INTERNET_STATUS_HANDLE_CREATED 60
#define INTERNET_STATUS_HANDLE_CLOSING 70
#define INTERNET_STATUS_REQUEST_COMPLETE 100
#define INTERNET_STATUS_REDIRECT 110

#define HTTP_QUERY_STATUS_CODE 19
#define HTTP_QUERY_FLAG_NUMBER 0x20000000

#define INTERNET_ERROR_BASE 12000
#define ERROR_INTERNET_TIMEOUT 12002
#define ERROR_INTERNET_INTERNAL_ERROR 12004
#define ERROR_INTERNET_INVALID_URL 12005
#define ERROR_INTERNET_NAME_NOT_RESOLVED 12007
#define ERROR_INTERNET_INCORRECT_HANDLE_TYPE 12018
#define ERROR_INTERNET_CANNOT_CONNECT 12029
#define ERROR_INTERNET_CONNECTION_ABORTED 12030
#define ERROR_INTERNET_CONNECTION_RESET 12031
#define ERROR_INTERNET_SEC_CERT_DATE_INVALID 12037
#define ERROR_INTERNET_SEC_CERT_CN_INVALID 12038
#define ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR 12039
#define ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR 12040
#define ERROR_INTERNET_INVALID_CA 12045
#define ERROR_INTERNET_SEC_CERT_ERRORS 12055
#define ERROR_INTERNET_SECURITY_CHANNEL_ERROR 12157
#define ERROR_HTTP_HEADER_NOT_FOUND 12150
#define ERROR_HTTP_INVALID_SERVER_RESPONSE 12152
#define ERROR_HTTP_REDIRECT_FAILED 12156

#ifdef __cplusplus
extern "C" {
#endif

// INTERNET_FLAG_ASYNC makes HttpSendRequestW answer ERROR_IO_PENDING and complete with a
// request-complete notice; the other calls complete at once (their handle-created notice comes
// during the call). Notices go to the callback set on the session, for handles with a context.
WINBASEAPI HINTERNET WINAPI InternetOpenW(LPCWSTR lpszAgent, DWORD dwAccessType, LPCWSTR lpszProxy,
                                          LPCWSTR lpszProxyBypass, DWORD dwFlags);
WINBASEAPI INTERNET_STATUS_CALLBACK WINAPI InternetSetStatusCallbackW(HINTERNET hInternet,
                                                                      INTERNET_STATUS_CALLBACK lpfnInternetCallback);
WINBASEAPI HINTERNET WINAPI InternetConnectW(HINTERNET hInternet, LPCWSTR lpszServerName, INTERNET_PORT nServerPort,
                                             LPCWSTR lpszUserName, LPCWSTR lpszPassword, DWORD dwService,
                                             DWORD dwFlags, DWORD_PTR dwContext);
WINBASEAPI HINTERNET WINAPI HttpOpenRequestW(HINTERNET hConnect, LPCWSTR lpszVerb, LPCWSTR lpszObjectName,
                                             LPCWSTR lpszVersion, LPCWSTR lpszReferrer, LPCWSTR* lplpszAcceptTypes,
                                             DWORD dwFlags, DWORD_PTR dwContext);
WINBASEAPI BOOL WINAPI HttpSendRequestW(HINTERNET hRequest, LPCWSTR lpszHeaders, DWORD dwHeadersLength,
                                        LPVOID lpOptional, DWORD dwOptionalLength);
// Only HTTP_QUERY_STATUS_CODE, as text or with HTTP_QUERY_FLAG_NUMBER as a DWORD.
WINBASEAPI BOOL WINAPI HttpQueryInfoW(HINTERNET hRequest, DWORD dwInfoLevel, LPVOID lpBuffer,
                                      LPDWORD lpdwBufferLength, LPDWORD lpdwIndex);
// The next bytes of the response's body once the request has completed; 0 bytes at its end.
WINBASEAPI BOOL WINAPI InternetReadFile(HINTERNET hFile, LPVOID lpBuffer, DWORD dwNumberOfBytesToRead,
                                        LPDWORD lpdwNumberOfBytesRead);
// The calling thread's last refusal: its error and its reason, in characters without the
// terminator (ERROR_INSUFFICIENT_BUFFER with the room needed, terminator included).
WINBASEAPI BOOL WINAPI InternetGetLastResponseInfoW(LPDWORD lpdwError, LPWSTR lpszBuffer, LPDWORD lpdwBufferLength);
// Ends a request still under way (its transfer stops before the call returns).
WINBASEAPI BOOL WINAPI InternetCloseHandle(HINTERNET hInternet);

// This machine is always online: ERROR_SUCCESS.
WINBASEAPI DWORD WINAPI InternetAttemptConnect(DWORD dwReserved);
// Whether the server of an http or https address takes a TCP connection on its port (80 or 443
// unless the address names one), where the host root serves it; no cache, so a check with or
// without FLAG_ICC_FORCE_CONNECTION connects. FALSE with ERROR_INTERNET_INVALID_URL for an
// address it cannot read, ERROR_INTERNET_CANNOT_CONNECT for a server nothing answers.
#define FLAG_ICC_FORCE_CONNECTION 0x00000001
WINBASEAPI BOOL WINAPI InternetCheckConnectionW(LPCWSTR lpszUrl, DWORD dwFlags, DWORD dwReserved);

#ifdef __cplusplus
}
#endif
