// The surrogate's serving: one thread answers every client of the AppID's socket in turn, so
// that the single-threaded objects of the modules it loads see one caller at a time. A client's
// objects go when it does (its socket closes: it released them or died); the surrogate ends
// when its last client has gone, or when none came.
#include <windows.h>
#include <objbase.h>
#include <winreg.h>

#include <poll.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "remote_internal.h"
#include "rpc_channel.h"
#include "rpc_stub.h"
#include "typelib_internal.h"
#include "win/plat.h"

namespace m714e::com {

namespace rpc = m714e::rpc;

namespace {

struct ServedObject {
    IUnknown* identity = nullptr;
    std::vector<std::pair<GUID, IUnknown*>> faces;
};

struct Client {
    int fd = -1;
    rpc::Peer peer;
    std::map<uint64_t, ServedObject> objects;
    uint64_t next = 1;
    std::u16string account;  // as the call context gives it, for as long as the client stays
    // The AppID's descriptor as the last check read it, and what that check decided.
    bool checked = false, admitted = false;
    std::vector<BYTE> access;
    std::chrono::steady_clock::time_point read{};
};

// How long a frame that has begun may pause before it is whole: a client that stalls mid-frame
// must not hold up the surrogate's other clients for longer.
constexpr int kFramePartWaitMs = 2000;

// The call being served on this thread, for its call context.
thread_local Client* t_caller = nullptr;

GUID readGuid(rpc::Reader& r) {
    GUID g{};
    g.Data1 = r.u32();
    const uint32_t w = r.u32();
    g.Data2 = uint16_t(w);
    g.Data3 = uint16_t(w >> 16);
    for (BYTE& b : g.Data4) b = r.u8();
    return g;
}

void releaseAll(Client& c) {
    for (auto& [id, o] : c.objects) {
        for (auto& f : o.faces) f.second->Release();
        o.identity->Release();
    }
    c.objects.clear();
}

// Whether the AppID admits the caller: its "AccessPermission" when it has one (an invalid one
// admits nobody), else the local system, the administrators and the process that launched the
// surrogate.
bool admits(REFGUID appid, const rpc::Peer& peer, unsigned long launcher) {
    if (peer.uid != ::getuid()) return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, DWORD(peer.pid));
    HANDLE token = nullptr;
    const bool haveToken = process && OpenProcessToken(process, TOKEN_QUERY, &token);
    if (process) CloseHandle(process);
    bool admitted = false;
    const std::u16string key = u"AppID\\" + guidString(appid);
    DWORD size = 0, type = 0;
    const LSTATUS rc = RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), u"AccessPermission", RRF_RT_ANY, &type, nullptr, &size);
    if (rc == ERROR_SUCCESS) {
        // The descriptor in a block of exactly its size, so that nothing it claims runs past it.
        void* sd = size ? LocalAlloc(LMEM_FIXED, size) : nullptr;
        if (haveToken && sd && type == REG_BINARY &&
            RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), u"AccessPermission", RRF_RT_REG_BINARY, nullptr, sd, &size) ==
                ERROR_SUCCESS &&
            size >= sizeof(SECURITY_DESCRIPTOR_RELATIVE) && IsValidSecurityDescriptor(sd) &&
            GetSecurityDescriptorLength(sd) <= size) {
            GENERIC_MAPPING mapping{1, 1, 1, 3};  // COM_RIGHTS_EXECUTE for every generic right
            PRIVILEGE_SET privileges{};
            DWORD privilegesSize = sizeof privileges, granted = 0;
            BOOL status = FALSE;
            admitted = AccessCheck(sd, token, 1, &mapping, &privileges, &privilegesSize, &granted, &status) && status;
        }
        if (sd) LocalFree(sd);
    } else if (haveToken) {
        SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
        PSID admins = nullptr;
        BOOL member = FALSE;
        if (AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                     &admins)) {
            CheckTokenMembership(token, admins, &member);
            FreeSid(admins);
        }
        admitted = member || (launcher && peer.pid == pid_t(launcher));
    }
    if (token) CloseHandle(token);
    return admitted;
}

// The AppID's "AccessPermission" as it stands (empty when there is none).
std::vector<BYTE> accessValue(REFGUID appid) {
    const std::u16string key = u"AppID\\" + guidString(appid);
    DWORD size = 0;
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), u"AccessPermission", RRF_RT_ANY, nullptr, nullptr, &size) !=
        ERROR_SUCCESS)
        return {};
    std::vector<BYTE> bytes(size + 1, 0);  // one more, so that a present empty value is not "none"
    DWORD type = 0;
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), u"AccessPermission", RRF_RT_ANY, &type, bytes.data(), &size) !=
        ERROR_SUCCESS)
        return {1};  // there but unreadable: refused like any broken descriptor
    bytes.resize(size + 1);
    bytes[size] = BYTE(type);
    return bytes;
}

// How long a call may go by the descriptor an earlier call of the client read: reading the
// registry on every call would cost more than the call itself.
constexpr auto kAccessFreshFor = std::chrono::milliseconds(200);

// The check of each activation and each call: the caller's token is asked again whenever the
// AppID's descriptor is not the one the last check read. An activation reads the descriptor
// anew; a call does once the last reading is older than kAccessFreshFor.
bool admitted(REFGUID appid, Client& c, unsigned long launcher, bool activation) {
    const auto at = std::chrono::steady_clock::now();
    if (c.checked && !activation && at - c.read < kAccessFreshFor) return c.admitted;
    c.read = at;
    std::vector<BYTE> now = accessValue(appid);
    if (!c.checked || now != c.access) {
        c.admitted = admits(appid, c.peer, launcher);
        c.access = std::move(now);
        c.checked = true;
    }
    return c.admitted;
}

// The answer to a frame of the client; false when the frame is no call this surrogate takes,
// which ends the connection.
bool answer(REFGUID appid, unsigned long launcher, Client& c, const rpc::Bytes& frame, rpc::Writer& out,
            rpc::Header& h) {
    const uint8_t* body = nullptr;
    size_t size = 0;
    if (FAILED(rpc::readHeader(frame.data.data(), frame.data.size(), h, &body, &size)) || h.kind != rpc::Kind::Call)
        return false;
    rpc::Reader r(body, size);
    if (h.object == 0) {
        if (h.iid != IID_IClassFactory || h.method != kCreateInstance) return false;
        const GUID clsid = readGuid(r), iid = readGuid(r);
        if (!r.done()) return false;
        GUID classApp{};
        if (!admitted(appid, c, launcher, true)) {
            out.i32(E_ACCESSDENIED);
            return true;
        }
        if (!classAppId(clsid, classApp) || classApp != appid) {
            out.i32(REGDB_E_CLASSNOTREG);  // only the AppID's own classes are served here
            return true;
        }
        IClassFactory* factory = nullptr;
        HRESULT hr = CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                      reinterpret_cast<void**>(&factory));
        IUnknown* object = nullptr;
        if (SUCCEEDED(hr)) {
            hr = factory->CreateInstance(nullptr, iid, reinterpret_cast<void**>(&object));
            factory->Release();
        }
        IUnknown* identity = nullptr;
        if (SUCCEEDED(hr)) hr = object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
        if (FAILED(hr)) {
            if (object) object->Release();
            out.i32(hr);
            return true;
        }
        const uint64_t id = c.next++;
        c.objects[id] = ServedObject{identity, {{iid, object}}};
        out.i32(S_OK);
        out.u64(id);
        return true;
    }
    auto it = c.objects.find(h.object);
    if (it == c.objects.end()) return false;
    ServedObject& o = it->second;
    if (h.iid == IID_IUnknown) {
        if (h.method == kQueryInterface) {
            const GUID iid = readGuid(r);
            if (!r.done()) return false;
            IUnknown* f = nullptr;
            const HRESULT hr = o.identity->QueryInterface(iid, reinterpret_cast<void**>(&f));
            if (SUCCEEDED(hr)) o.faces.push_back({iid, f});
            out.i32(hr);
            return true;
        }
        if (h.method == kRelease && size == 0) {
            for (auto& f : o.faces) f.second->Release();
            o.identity->Release();
            c.objects.erase(it);
            out.i32(S_OK);
            return true;
        }
        return false;
    }
    void* target = nullptr;
    for (auto& f : o.faces)
        if (f.first == h.iid) target = f.second;
    Described d;
    if (!target || !describedInterface(h.iid, d)) return false;
    if (!admitted(appid, c, launcher, false)) {
        out.i32(E_ACCESSDENIED);  // a caller whom the AppID no longer admits keeps its objects, unserved
        return true;
    }
    t_caller = &c;
    const HRESULT hr = rpc::serveCall(*d.model, target, h, body, size, out);
    t_caller = nullptr;
    return SUCCEEDED(hr);
}

}  // namespace

}  // namespace m714e::com

using namespace m714e::com;

extern "C" HRESULT WINAPI CoRegisterSurrogateEx(REFGUID rguidProcessID, void*) {
    std::u16string surrogate;
    {
        WCHAR value[MAX_PATH] = {};
        DWORD bytes = sizeof(value) - sizeof(WCHAR);
        if (RegGetValueW(HKEY_CLASSES_ROOT, (u"AppID\\" + guidString(rguidProcessID)).c_str(), u"DllSurrogate",
                         RRF_RT_REG_SZ, nullptr, value, &bytes) != ERROR_SUCCESS)
            return REGDB_E_CLASSNOTREG;
    }
    const char* launcherText = std::getenv(kLauncherVariable);
    const unsigned long launcher = launcherText ? std::strtoul(launcherText, nullptr, 10) : 0;
    const char* elevation = std::getenv(kElevatedVariable);
    const bool elevated = launcher && elevation && std::strcmp(elevation, "1") == 0;
    const std::string name = surrogateName(rguidProcessID, elevated ? launcher : 0);
    // One surrogate serves the name: a second one started meanwhile leaves it to the first.
    std::error_code ec;
    plat::createOwnerDirectories(plat::hostRoot() / "com", ec);
    const std::string lockPath = (plat::hostRoot() / "com" / (name + ".lock")).string();
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) return CO_E_SERVER_EXEC_FAILURE;
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        ::close(lock);
        return S_FALSE;
    }
    std::string path;
    const int listener = m714e::rpc::listenOwnerOnly(name, path);
    if (listener < 0) {
        ::close(lock);
        return CO_E_SERVER_EXEC_FAILURE;
    }
    std::vector<std::unique_ptr<Client>> clients;
    bool served = false;
    for (;;) {
        std::vector<pollfd> waits{{listener, POLLIN, 0}};
        for (auto& c : clients) waits.push_back({c->fd, POLLIN, 0});
        const int ready = ::poll(waits.data(), waits.size(), served ? -1 : kFirstClientWaitMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;  // nobody came
        std::vector<size_t> gone;
        for (size_t i = 1; i < waits.size(); ++i) {
            if (!waits[i].revents) continue;
            Client& c = *clients[i - 1];
            m714e::rpc::Bytes frame;
            m714e::rpc::Writer out;
            m714e::rpc::Header h;
            const HRESULT received = m714e::rpc::receiveFrame(c.fd, frame, kFramePartWaitMs);
            bool keep = SUCCEEDED(received);
            if (received == RPC_E_INVALID_DATA) {
                // A header that is no frame's: refused, and the connection cannot go on.
                m714e::rpc::Writer refusal;
                refusal.i32(RPC_E_INVALID_DATA);
                (void)m714e::rpc::sendFrame(c.fd, refusal.frame(m714e::rpc::Header{0, GUID{}, 0, m714e::rpc::Kind::Answer}));
            }
            if (keep) {
                keep = answer(rguidProcessID, launcher, c, frame, out, h);
                h.kind = m714e::rpc::Kind::Answer;
                if (!keep) {
                    // A refused frame is answered so and the connection closed; the objects
                    // of other clients are untouched.
                    m714e::rpc::Writer refusal;
                    refusal.i32(RPC_E_INVALID_DATA);
                    (void)m714e::rpc::sendFrame(c.fd, refusal.frame(h));
                } else {
                    keep = SUCCEEDED(m714e::rpc::sendFrame(c.fd, out.frame(h)));
                }
            }
            if (!keep) gone.push_back(i - 1);
        }
        for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
            releaseAll(*clients[*it]);
            ::close(clients[*it]->fd);
            clients.erase(clients.begin() + std::ptrdiff_t(*it));
        }
        if (waits[0].revents & POLLIN) {
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            auto c = std::make_unique<Client>();
            c->fd = fd;
            if (fd >= 0 && m714e::rpc::peerOf(fd, c->peer) && c->peer.uid == ::getuid()) {
                clients.push_back(std::move(c));
                served = true;
            } else if (fd >= 0) {
                ::close(fd);
            }
        }
        if (served && clients.empty()) break;
    }
    // Gone from the folder before the lock is let go, so that a new client starts a new one.
    (void)::unlink(path.c_str());
    ::close(listener);
    for (auto& c : clients) {
        releaseAll(*c);
        ::close(c->fd);
    }
    ::close(lock);
    return S_OK;
}

namespace {

// The call context of a call being served: the caller's account and process.
struct CallContext final : IServerSecurity {
    explicit CallContext(Client* c) : client_(c), peer_(c->peer) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        *ppv = riid == IID_IUnknown || riid == IID_IServerSecurity ? this : nullptr;
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG left = --refs_;
        if (!left) delete this;
        return left;
    }
    STDMETHODIMP QueryBlanket(DWORD* authn, DWORD* authz, OLECHAR** principal, DWORD* level, DWORD* imp,
                              void** privs, DWORD* caps) override {
        if (authn) *authn = RPC_C_AUTHN_WINNT;
        if (authz) *authz = RPC_C_AUTHZ_NONE;
        if (principal) *principal = nullptr;
        if (level) *level = RPC_C_AUTHN_LEVEL_PKT_PRIVACY;
        if (imp) *imp = RPC_C_IMP_LEVEL_IMPERSONATE;
        if (caps) *caps = 0;
        if (privs) {
            std::u16string& account = client_->account;
            if (account.empty()) {
                WCHAR user[256] = {}, domain[256] = {};
                DWORD userSize = 256, domainSize = 256;
                SID_NAME_USE use;
                HANDLE token = nullptr;
                std::vector<BYTE> info(256);
                DWORD needed = 0;
                if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) &&
                    GetTokenInformation(token, TokenUser, info.data(), DWORD(info.size()), &needed) &&
                    LookupAccountSidW(nullptr, reinterpret_cast<TOKEN_USER*>(info.data())->User.Sid, user, &userSize,
                                      domain, &domainSize, &use))
                    account = std::u16string(domain) + u"\\" + user;
                if (token) CloseHandle(token);
            }
            *privs = account.data();
        }
        return S_OK;
    }
    STDMETHODIMP ImpersonateClient() override {
        HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, DWORD(peer_.pid));
        HANDLE token = nullptr;
        const bool ok = process && OpenProcessToken(process, TOKEN_QUERY | TOKEN_IMPERSONATE, &token);
        if (process) CloseHandle(process);
        if (!ok) return E_ACCESSDENIED;
        const BOOL set = SetThreadToken(nullptr, token);
        CloseHandle(token);
        if (!set) return E_ACCESSDENIED;
        impersonating_ = true;
        return S_OK;
    }
    STDMETHODIMP RevertToSelf() override {
        ::RevertToSelf();
        impersonating_ = false;
        return S_OK;
    }
    STDMETHODIMP_(BOOL) IsImpersonating() override { return impersonating_; }

private:
    std::atomic<ULONG> refs_{1};
    Client* client_;  // the client of the call; a context serves during its call alone
    m714e::rpc::Peer peer_;
    bool impersonating_ = false;
};

}  // namespace

extern "C" HRESULT WINAPI CoGetCallContext(REFIID riid, void** ppInterface) {
    if (!ppInterface) return E_INVALIDARG;
    *ppInterface = nullptr;
    if (!t_caller) return RPC_E_CALL_COMPLETE;
    auto* context = new CallContext(t_caller);
    const HRESULT hr = context->QueryInterface(riid, ppInterface);
    context->Release();
    return hr;
}

extern "C" HRESULT WINAPI CoImpersonateClient(void) {
    IServerSecurity* context = nullptr;
    HRESULT hr = CoGetCallContext(IID_IServerSecurity, reinterpret_cast<void**>(&context));
    if (FAILED(hr)) return hr;
    hr = context->ImpersonateClient();
    context->Release();
    return hr;
}

extern "C" HRESULT WINAPI CoRevertToSelf(void) {
    if (!t_caller) return RPC_E_CALL_COMPLETE;
    ::RevertToSelf();
    return S_OK;
}

extern "C" LONG WINAPI I_RpcBindingInqLocalClientPID(void* binding, ULONG* pid) {
    if (!pid) return ERROR_INVALID_PARAMETER;
    if (binding || !t_caller) return 1702L;  // RPC_S_INVALID_BINDING
    *pid = ULONG(t_caller->peer.pid);
    return 0;
}
