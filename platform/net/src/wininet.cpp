// WinINet over libcurl. A request's transfer runs on a thread of its own, driven through
// curl's multi interface in short polls so that its silence limit is measured on the platform
// clock (tests move it on by hand) and a close can stop it at once. The body is kept whole in
// memory until read; the transfer reports as it goes and completes with a request-complete
// notice, whatever the server's status: the status code is the caller's to ask.
//
// Redirects are followed here, as WinINet follows them (at most five, a 303's and a POST's by
// GET), each one only to a server the host root registers, as the first request's server must
// be, and never to another scheme: a redirect refused for either, or the sixth, ends the request
// with its own error, and its reason goes to InternetGetLastResponseInfoW and the debugger.
#include <windows.h>
#include <wininet.h>

#include <curl/curl.h>
#include <curl/urlapi.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/simulated_agents.h"
#include "win/plat.h"

namespace {

enum class Kind { Session, Connection, Request };

struct Object {
    Kind kind;
    DWORD_PTR context = 0;
    INTERNET_STATUS_CALLBACK callback = nullptr;
    virtual ~Object() = default;
    explicit Object(Kind k) : kind(k) {}
};

struct Session : Object {
    Session() : Object(Kind::Session) {}
    bool async = false;
    bool direct = false;
    std::string proxy;
};

struct Connection : Object {
    Connection() : Object(Kind::Connection) {}
    std::shared_ptr<Session> session;
    std::string server, user, password;
    INTERNET_PORT port = 0;
    ~Connection() override {
        // The password leaves no copy in freed memory.
        volatile char* p = password.data();
        for (size_t i = 0; i < password.size(); ++i) p[i] = 0;
    }
};

struct Request : Object {
    Request() : Object(Kind::Request) {}
    std::shared_ptr<Connection> connection;
    std::string verb, path;
    bool secure = false;
    bool followRedirects = true;
    std::thread worker;
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::condition_variable changed;
    bool sent = false, done = false;
    DWORD error = 0;
    long status = 0;
    std::string body;
    size_t readAt = 0;
    ~Request() override {
        // The transfer's thread holds the request too: when it lets go last, it ends by itself.
        if (!worker.joinable()) return;
        if (worker.get_id() == std::this_thread::get_id()) worker.detach();
        else worker.join();
    }
};

std::mutex g_handlesLock;
std::map<HINTERNET, std::shared_ptr<Object>> g_handles;

HINTERNET adopt(const std::shared_ptr<Object>& object) {
    std::lock_guard hold(g_handlesLock);
    g_handles[object.get()] = object;
    return object.get();
}

template <class T>
std::shared_ptr<T> lookup(HINTERNET handle, Kind kind) {
    std::lock_guard hold(g_handlesLock);
    const auto it = g_handles.find(handle);
    if (it == g_handles.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (it->second->kind != kind) {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
        return nullptr;
    }
    return std::static_pointer_cast<T>(it->second);
}

void notify(const Object& object, HINTERNET handle, DWORD status, LPVOID info, DWORD length) {
    if (object.callback && object.context) object.callback(handle, object.context, status, info, length);
}

std::string setting(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

DWORD silenceLimitMs() {
    const std::string text = setting("M714E_INTERNET_TIMEOUT_MS");
    char* end = nullptr;
    const unsigned long ms = text.empty() ? 0 : std::strtoul(text.c_str(), &end, 10);
    return ms > 0 && end && *end == '\0' ? DWORD(ms) : 30000;
}

DWORD errorOf(CURLcode code, const char* message) {
    switch (code) {
    case CURLE_COULDNT_CONNECT: return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_COULDNT_RESOLVE_HOST: return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_OPERATION_TIMEDOUT: return ERROR_INTERNET_TIMEOUT;
    case CURLE_PEER_FAILED_VERIFICATION:
        if (std::strstr(message, "subject") || std::strstr(message, "name")) return ERROR_INTERNET_SEC_CERT_CN_INVALID;
        if (std::strstr(message, "expired")) return ERROR_INTERNET_SEC_CERT_DATE_INVALID;
        return ERROR_INTERNET_INVALID_CA;
    case CURLE_SSL_CONNECT_ERROR: return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: return ERROR_INTERNET_CONNECTION_RESET;
    case CURLE_WEIRD_SERVER_REPLY: return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case CURLE_URL_MALFORMAT: return ERROR_INTERNET_INVALID_URL;
    default: return ERROR_INTERNET_INTERNAL_ERROR;
    }
}

// Where the host root serves the server's port: the loopback port, 0 when the device answers
// there with nothing (a refused connection), -1 when nothing answers the address at all.
int servingPort(const std::string& server, INTERNET_PORT port) {
    std::string address = plat::net::simulatedAddressOf(server);
    if (address.empty()) address = server;
    const auto destinations = plat::net::simulatedDestinationsFor(address, port);
    if (destinations.empty()) return -1;
    for (const auto& d : destinations)
        if (d.service == port) return d.port;
    return 0;
}

struct Transfer {
    Request* request;
    HINTERNET handle;
    DWORD lastActivity;
    long status = 0;        // of the last status line, as read here
    bool malformed = false;  // a status line that is none
    bool atLineStart = true;
    std::string location = {};  // the Location header of the last response
};

// The answers a redirect follows, as WinINet takes them.
bool isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The status of an "HTTP/<digit>.<digit> <three digits>" or "HTTP/<digit> <three digits>" line
// (curl is lenient with some malformed ones, and would report them as 200); -1 for any other.
long statusOfLine(const char* line, size_t n) {
    auto digit = [&](size_t i) { return i < n && line[i] >= '0' && line[i] <= '9'; };
    if (n < 5 || std::memcmp(line, "HTTP/", 5) != 0 || !digit(5)) return -1;
    size_t at = 6;
    if (at < n && line[at] == '.') {
        if (!digit(at + 1)) return -1;
        at += 2;
    }
    if (at >= n || line[at] != ' ' || !digit(at + 1) || !digit(at + 2) || !digit(at + 3)) return -1;
    const size_t end = at + 4;
    if (end < n && line[end] != ' ' && line[end] != '\r' && line[end] != '\n') return -1;
    return (line[at + 1] - '0') * 100 + (line[at + 2] - '0') * 10 + (line[at + 3] - '0');
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // curl hands over one header line a call; a status line starts every response (a 1xx one
    // is followed by the real one).
    if (t->atLineStart && n >= 5 && std::memcmp(data, "HTTP/", 5) == 0) {
        t->status = statusOfLine(data, n);
        if (t->status < 0) t->malformed = true;
        t->location.clear();
    } else if (t->atLineStart && n > 9 && strncasecmp(data, "Location:", 9) == 0) {
        std::string value(data + 9, n - 9);
        const size_t first = value.find_first_not_of(" \t");
        const size_t last = value.find_last_not_of(" \t\r\n");
        t->location = first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
    }
    t->atLineStart = n >= 1 && data[n - 1] == '\n';
    t->lastActivity = GetTickCount();
    return n;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    t->lastActivity = GetTickCount();
    // The page of a redirect that is followed is nobody's content.
    if (t->request->followRedirects && isRedirect(t->status) && !t->location.empty()) return n;
    {
        std::lock_guard hold(t->request->lock);
        t->request->body.append(data, n);
    }
    t->lastActivity = GetTickCount();
    DWORD bytes = DWORD(n);
    notify(*t->request, t->handle, INTERNET_STATUS_RESPONSE_RECEIVED, &bytes, sizeof bytes);
    return n;
}

// Where a request goes.
struct Target {
    bool secure = false;
    std::string server;
    INTERNET_PORT port = 0;
    std::string path;  // without its leading '/'
};

std::string urlOf(const Target& t) {
    return std::string(t.secure ? "https://" : "http://") + t.server + ":" + std::to_string(t.port) + "/" + t.path;
}

// WinINet's own limit on the redirects one request follows.
constexpr int kMaxRedirects = 5;

// Why the last request of this thread was refused (InternetGetLastResponseInfoW).
thread_local DWORD t_responseError = 0;
thread_local std::u16string t_responseInfo;

DWORD refuse(DWORD error, const std::string& reason) {
    t_responseError = error;
    t_responseInfo = plat::fromUtf8(reason);
    OutputDebugStringW((u"wininet: " + t_responseInfo + u"\n").c_str());
    return error;
}

// The target a redirect's location names, resolved against the address it came from, with its
// scheme (lower case); false when the location names no address.
bool resolve(const std::string& from, const std::string& location, std::string& scheme, Target& to) {
    CURLU* u = curl_url();
    if (!u) return false;
    bool ok = curl_url_set(u, CURLUPART_URL, from.c_str(), 0) == CURLUE_OK &&
              curl_url_set(u, CURLUPART_URL, location.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
    auto part = [&](CURLUPart which, unsigned flags, std::string& out) {
        char* text = nullptr;
        const bool got = curl_url_get(u, which, &text, flags) == CURLUE_OK;
        if (got) out = text;
        curl_free(text);
        return got;
    };
    std::string host, port, path, query;
    if (ok) ok = part(CURLUPART_SCHEME, 0, scheme);
    if (ok && (scheme == "http" || scheme == "https")) {
        ok = part(CURLUPART_HOST, 0, host) && part(CURLUPART_PORT, CURLU_DEFAULT_PORT, port) &&
             part(CURLUPART_PATH, 0, path);
        part(CURLUPART_QUERY, 0, query);
        const unsigned long number = ok ? std::strtoul(port.c_str(), nullptr, 10) : 0;
        ok = ok && number > 0 && number <= 65535;
        to.secure = scheme == "https";
        to.server = host;
        to.port = INTERNET_PORT(number);
        to.path = path.empty() || path[0] != '/' ? path : path.substr(1);
        if (!query.empty()) to.path += "?" + query;
    }
    curl_url_cleanup(u);
    return ok;
}

// One exchange with a server, to its end; the system error of its failure, or 0. The status
// and the location of the answer are left in t.
DWORD exchange(Request& r, const Target& to, const std::string& verb, bool withCredentials, Transfer& t) {
    const Connection& c = *r.connection;
    const DWORD limit = silenceLimitMs();
    const int local = servingPort(to.server, to.port);
    if (local == 0) return ERROR_INTERNET_CANNOT_CONNECT;
    if (local < 0) {
        // Nothing answers: the connection attempt lasts until its limit, on the platform clock.
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < limit && !r.stop) Sleep(5);
        return r.stop ? ERROR_INTERNET_CONNECTION_ABORTED : ERROR_INTERNET_TIMEOUT;
    }
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    if (!easy || !multi) {
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    const std::string host = to.server + ":" + std::to_string(to.port);
    const std::string url = urlOf(to);
    const std::string route = host + ":127.0.0.1:" + std::to_string(local);
    curl_slist* connectTo = curl_slist_append(nullptr, route.c_str());
    char message[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_CONNECT_TO, connectTo);
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, verb.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, message);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);  // followed by run(), under the host root's rule
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));  // as the library speaks
    curl_easy_setopt(easy, CURLOPT_PROXY, c.session->direct ? "" : c.session->proxy.c_str());
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string ca = setting("M714E_INTERNET_CA_FILE");
    if (!ca.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, ca.c_str());
    // The connection's credentials are its server's: a redirect elsewhere does not carry them.
    if (withCredentials && !c.user.empty()) {
        curl_easy_setopt(easy, CURLOPT_USERNAME, c.user.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, c.password.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, long(CURLAUTH_ANY));
    }
    curl_multi_add_handle(multi, easy);
    DWORD error = 0;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            error = ERROR_INTERNET_INTERNAL_ERROR;
            break;
        }
        if (!running) {
            int left = 0;
            const CURLMsg* msg = curl_multi_info_read(multi, &left);
            const CURLcode code = msg && msg->msg == CURLMSG_DONE ? msg->data.result : CURLE_OK;
            if (code != CURLE_OK) error = errorOf(code, message);
            break;
        }
        if (r.stop) {
            error = ERROR_INTERNET_CONNECTION_ABORTED;
            break;
        }
        if (GetTickCount() - t.lastActivity >= limit) {
            error = ERROR_INTERNET_TIMEOUT;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, 5, nullptr);
    }
    if (!error && (t.malformed || t.status <= 0)) error = ERROR_HTTP_INVALID_SERVER_RESPONSE;
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    curl_slist_free_all(connectTo);
    return error;
}

// Runs the request to its end, through the redirects it follows; the system error of its
// failure, or 0.
DWORD run(Request& r, HINTERNET handle) {
    const Connection& c = *r.connection;
    t_responseError = 0;
    t_responseInfo.clear();
    Target target{r.secure, c.server, c.port, r.path};
    std::string verb = r.verb;
    long status = 0;
    DWORD error = 0;
    for (int redirects = 0;; ++redirects) {
        Transfer t{&r, handle, GetTickCount()};
        error = exchange(r, target, verb, target.server == c.server && target.port == c.port, t);
        status = t.status;
        if (error || !r.followRedirects || !isRedirect(t.status) || t.location.empty()) break;
        const std::string from = urlOf(target);
        std::string scheme;
        Target next;
        if (redirects == kMaxRedirects) {
            error = refuse(ERROR_HTTP_REDIRECT_FAILED, from + " redirects once more after " +
                                                           std::to_string(kMaxRedirects) + " redirects; it is not followed");
        } else if (!resolve(from, t.location, scheme, next)) {
            error = refuse(ERROR_HTTP_REDIRECT_FAILED, from + " redirects to \"" + t.location + "\", which is no address");
        } else if (scheme != "http" && scheme != "https") {
            error = refuse(ERROR_HTTP_REDIRECT_FAILED,
                           from + " redirects to " + t.location + ", another scheme (" + scheme + "); it is not followed");
        } else if (next.secure != target.secure) {
            error = refuse(target.secure ? ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR : ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR,
                           from + " redirects to " + urlOf(next) + ", another scheme; it is not followed");
        } else if (servingPort(next.server, next.port) < 0) {
            error = refuse(ERROR_HTTP_REDIRECT_FAILED, from + " redirects to " + urlOf(next) + ", whose server " +
                                                           next.server + " the host root does not register");
        }
        if (error) break;
        const std::u16string to = plat::fromUtf8(urlOf(next));
        notify(r, handle, INTERNET_STATUS_REDIRECT, const_cast<char16_t*>(to.c_str()), DWORD(to.size() + 1));
        if (t.status == 303 || ((t.status == 301 || t.status == 302) && verb == "POST")) verb = "GET";
        target = next;
    }
    {
        std::lock_guard hold(r.lock);
        r.status = error ? 0 : status;
    }
    return error;
}

std::string narrow(LPCWSTR text) { return text ? plat::toUtf8(text) : std::string(); }

}  // namespace

extern "C" {

WINBASEAPI HINTERNET WINAPI InternetOpenW(LPCWSTR, DWORD dwAccessType, LPCWSTR lpszProxy, LPCWSTR, DWORD dwFlags) {
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!ready) {
        SetLastError(ERROR_INTERNET_INTERNAL_ERROR);
        return nullptr;
    }
    auto session = std::make_shared<Session>();
    session->async = (dwFlags & INTERNET_FLAG_ASYNC) != 0;
    session->direct = dwAccessType == INTERNET_OPEN_TYPE_DIRECT;
    session->proxy = dwAccessType == INTERNET_OPEN_TYPE_PROXY ? narrow(lpszProxy) : setting("M714E_INTERNET_PROXY");
    SetLastError(ERROR_SUCCESS);
    return adopt(session);
}

WINBASEAPI INTERNET_STATUS_CALLBACK WINAPI InternetSetStatusCallbackW(HINTERNET hInternet,
                                                                      INTERNET_STATUS_CALLBACK lpfnInternetCallback) {
    std::lock_guard hold(g_handlesLock);
    const auto it = g_handles.find(hInternet);
    if (it == g_handles.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INTERNET_INVALID_STATUS_CALLBACK;
    }
    const INTERNET_STATUS_CALLBACK previous = it->second->callback;
    it->second->callback = lpfnInternetCallback;
    return previous;
}

WINBASEAPI HINTERNET WINAPI InternetConnectW(HINTERNET hInternet, LPCWSTR lpszServerName, INTERNET_PORT nServerPort,
                                             LPCWSTR lpszUserName, LPCWSTR lpszPassword, DWORD dwService, DWORD,
                                             DWORD_PTR dwContext) {
    auto session = lookup<Session>(hInternet, Kind::Session);
    if (!session) return nullptr;
    if (!lpszServerName || !*lpszServerName || dwService != INTERNET_SERVICE_HTTP) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto c = std::make_shared<Connection>();
    c->session = session;
    c->server = narrow(lpszServerName);
    c->port = nServerPort ? nServerPort : INTERNET_PORT(INTERNET_DEFAULT_HTTP_PORT);
    c->user = narrow(lpszUserName);
    c->password = narrow(lpszPassword);
    c->context = dwContext;
    c->callback = session->callback;
    HINTERNET handle = adopt(c);
    INTERNET_ASYNC_RESULT created{DWORD_PTR(handle), 0};
    notify(*c, handle, INTERNET_STATUS_HANDLE_CREATED, &created, sizeof created);
    SetLastError(ERROR_SUCCESS);
    return handle;
}

WINBASEAPI HINTERNET WINAPI HttpOpenRequestW(HINTERNET hConnect, LPCWSTR lpszVerb, LPCWSTR lpszObjectName, LPCWSTR,
                                             LPCWSTR, LPCWSTR*, DWORD dwFlags, DWORD_PTR dwContext) {
    auto connection = lookup<Connection>(hConnect, Kind::Connection);
    if (!connection) return nullptr;
    auto r = std::make_shared<Request>();
    r->connection = connection;
    r->verb = lpszVerb && *lpszVerb ? narrow(lpszVerb) : "GET";
    r->path = narrow(lpszObjectName);
    while (!r->path.empty() && r->path.front() == '/') r->path.erase(0, 1);
    r->secure = (dwFlags & INTERNET_FLAG_SECURE) != 0;
    r->followRedirects = (dwFlags & INTERNET_FLAG_NO_AUTO_REDIRECT) == 0;
    r->context = dwContext;
    r->callback = connection->callback;
    HINTERNET handle = adopt(r);
    INTERNET_ASYNC_RESULT created{DWORD_PTR(handle), 0};
    notify(*r, handle, INTERNET_STATUS_HANDLE_CREATED, &created, sizeof created);
    SetLastError(ERROR_SUCCESS);
    return handle;
}

WINBASEAPI BOOL WINAPI HttpSendRequestW(HINTERNET hRequest, LPCWSTR, DWORD, LPVOID, DWORD) {
    auto r = lookup<Request>(hRequest, Kind::Request);
    if (!r) return FALSE;
    {
        std::lock_guard hold(r->lock);
        if (r->sent) {
            SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
            return FALSE;
        }
        r->sent = true;
    }
    auto finish = [r, hRequest] {
        const DWORD error = run(*r, hRequest);
        {
            std::lock_guard hold(r->lock);
            r->error = error;
            r->done = true;
        }
        r->changed.notify_all();
        if (!r->stop) {
            INTERNET_ASYNC_RESULT result{error ? DWORD_PTR(FALSE) : DWORD_PTR(TRUE), error};
            if (error) SetLastError(error);
            notify(*r, hRequest, INTERNET_STATUS_REQUEST_COMPLETE, &result, sizeof result);
        }
    };
    if (!r->connection->session->async) {
        finish();
        SetLastError(r->error);
        return r->error == 0;
    }
    r->worker = std::thread(finish);
    SetLastError(ERROR_IO_PENDING);
    return FALSE;
}

WINBASEAPI BOOL WINAPI HttpQueryInfoW(HINTERNET hRequest, DWORD dwInfoLevel, LPVOID lpBuffer, LPDWORD lpdwBufferLength,
                                      LPDWORD) {
    auto r = lookup<Request>(hRequest, Kind::Request);
    if (!r) return FALSE;
    if (!lpdwBufferLength) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    long status = 0;
    {
        std::lock_guard hold(r->lock);
        status = r->done ? r->status : 0;
    }
    if ((dwInfoLevel & 0xFFFF) != HTTP_QUERY_STATUS_CODE || status == 0) {
        SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
        return FALSE;
    }
    if (dwInfoLevel & HTTP_QUERY_FLAG_NUMBER) {
        if (*lpdwBufferLength < sizeof(DWORD) || !lpBuffer) {
            *lpdwBufferLength = sizeof(DWORD);
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        *static_cast<DWORD*>(lpBuffer) = DWORD(status);
        *lpdwBufferLength = sizeof(DWORD);
        return TRUE;
    }
    const std::u16string text = plat::fromUtf8(std::to_string(status));
    const DWORD bytes = DWORD((text.size() + 1) * sizeof(WCHAR));
    if (*lpdwBufferLength < bytes || !lpBuffer) {
        *lpdwBufferLength = bytes;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(lpBuffer, text.c_str(), bytes);
    *lpdwBufferLength = bytes - sizeof(WCHAR);
    return TRUE;
}

WINBASEAPI BOOL WINAPI InternetReadFile(HINTERNET hFile, LPVOID lpBuffer, DWORD dwNumberOfBytesToRead,
                                        LPDWORD lpdwNumberOfBytesRead) {
    auto r = lookup<Request>(hFile, Kind::Request);
    if (!r) return FALSE;
    if (!lpdwNumberOfBytesRead || (!lpBuffer && dwNumberOfBytesToRead)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpdwNumberOfBytesRead = 0;
    std::unique_lock hold(r->lock);
    if (!r->sent) {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
        return FALSE;
    }
    r->changed.wait(hold, [&] { return r->done; });
    if (r->error) {
        SetLastError(r->error);
        return FALSE;
    }
    const size_t n = std::min<size_t>(dwNumberOfBytesToRead, r->body.size() - r->readAt);
    std::memcpy(lpBuffer, r->body.data() + r->readAt, n);
    r->readAt += n;
    *lpdwNumberOfBytesRead = DWORD(n);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

WINBASEAPI BOOL WINAPI InternetGetLastResponseInfoW(LPDWORD lpdwError, LPWSTR lpszBuffer, LPDWORD lpdwBufferLength) {
    if (!lpdwError || !lpdwBufferLength) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpdwError = t_responseError;
    const DWORD units = DWORD(t_responseInfo.size());
    if (!lpszBuffer || *lpdwBufferLength <= units) {
        *lpdwBufferLength = units + 1;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(lpszBuffer, t_responseInfo.c_str(), (units + 1) * sizeof(WCHAR));
    *lpdwBufferLength = units;
    return TRUE;
}

WINBASEAPI BOOL WINAPI InternetCloseHandle(HINTERNET hInternet) {
    std::shared_ptr<Object> object;
    {
        std::lock_guard hold(g_handlesLock);
        const auto it = g_handles.find(hInternet);
        if (it == g_handles.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        object = it->second;
        g_handles.erase(it);
    }
    if (object->kind == Kind::Request) {
        auto* r = static_cast<Request*>(object.get());
        r->stop = true;
        if (r->worker.joinable()) r->worker.join();
    }
    HINTERNET handle = hInternet;
    notify(*object, hInternet, INTERNET_STATUS_HANDLE_CLOSING, &handle, sizeof handle);
    return TRUE;
}

WINBASEAPI DWORD WINAPI InternetAttemptConnect(DWORD) { return ERROR_SUCCESS; }

WINBASEAPI BOOL WINAPI InternetCheckConnectionW(LPCWSTR lpszUrl, DWORD, DWORD) {
    if (!lpszUrl) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    CURLU* url = curl_url();
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    const bool read = url && curl_url_set(url, CURLUPART_URL, narrow(lpszUrl).c_str(), 0) == CURLUE_OK &&
                      curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
                      curl_url_get(url, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
                      curl_url_get(url, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK &&
                      (strcasecmp(scheme, "http") == 0 || strcasecmp(scheme, "https") == 0);
    const std::string server = read ? host : "";
    const long number = read ? std::strtol(port, nullptr, 10) : 0;
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(url);
    if (!read || number <= 0 || number > 65535) {
        SetLastError(ERROR_INTERNET_INVALID_URL);
        return FALSE;
    }
    const int serving = servingPort(server, INTERNET_PORT(number));
    bool connected = false;
    if (serving > 0) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        at.sin_port = htons(uint16_t(serving));
        // Loopback answers a connect at once, with the connection or a refusal.
        connected = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
        if (fd >= 0) ::close(fd);
    }
    SetLastError(connected ? ERROR_SUCCESS : DWORD(ERROR_INTERNET_CANNOT_CONNECT));
    return connected ? TRUE : FALSE;
}

}  // extern "C"
