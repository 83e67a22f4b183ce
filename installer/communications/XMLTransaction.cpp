// The tags go out as ANSI text and come back widened from it, as the printers speak it. An
// answer is looked at only in its first 511 bytes, and only for the five tags the library knows.
#include "XMLTransaction.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "CXString.h"
#include "FieldText.h"
#include "IPConfig.h"
#include "wtext.h"

namespace {

constexpr uint8_t kHeader[7] = {'z', 'a', 'n', 't', 'o', 0x01, 0x01};
constexpr size_t kSmallestBuffer = 16;
constexpr int kAnswerExamined = 511;
constexpr size_t kValueBytes = 127;
constexpr const char* kAnswerTags[] = {"type", "ipaddr", "model", "macaddr", "status"};

// The ANSI form of a text, as the printers read it.
std::string Ansi(const WCHAR* text) { return CXString(text ? text : WTEXT("")).GetAsMultiByte().data(); }

void AddTag(CTagValueList& list, const WCHAR* tag, const WCHAR* value) {
    TagValue item;
    CopyField(item.Tag, tag);
    CopyField(item.Value, value);
    list.InsertItem(item.Tag, &item);
}

}  // namespace

CXMLBase::CXMLBase(TagValuePair* request) : m_request(request), m_response{} {}

CXMLBase::~CXMLBase() = default;

int CXMLBase::BuildRequest(uint8_t* buffer, size_t size) {
    if (!buffer || size < kSmallestBuffer) return 0;
    std::string message(reinterpret_cast<const char*>(kHeader), sizeof kHeader);
    for (size_t i = 0; m_request && i < m_request->List.GetSize(); ++i) {
        const TagValue* item = m_request->List.GetItem(i);
        const std::string tag = Ansi(item->Tag), value = Ansi(item->Value);
        // The device reads the elements by their brackets: one inside a tag or value would make
        // an element of its own (a second user, say), so such a request is not sent at all.
        if ((tag + value).find_first_of("<>") != std::string::npos) return 0;
        const std::string element = "<" + tag + ">" + value + "</" + tag + ">";
        if (message.size() + element.size() + 1 > size) break;  // the terminator stays in the buffer
        message += element;
    }
    std::memcpy(buffer, message.data(), message.size());
    buffer[message.size()] = 0;
    return int(message.size());
}

int CXMLBase::ParseResponse(RecvFromInfo* answer) {
    if (!answer || !answer->Data()) return 0;
    const int length = answer->GetDataLength();
    const std::string text(answer->Data(), size_t(std::min(length, kAnswerExamined)));
    if (length <= 9 || text.compare(0, sizeof kHeader, reinterpret_cast<const char*>(kHeader), sizeof kHeader) != 0)
        return length;
    for (const char* tag : kAnswerTags) {
        const std::string open = std::string("<") + tag + ">", close = std::string("</") + tag + ">";
        const size_t start = text.find(open);
        if (start == std::string::npos) continue;
        const size_t from = start + open.size(), end = text.find(close, from);
        if (end == std::string::npos) continue;
        AddTag(m_response.List, CXString(tag), CXString(text.substr(from, std::min(end - from, kValueBytes)).c_str()));
    }
    return length;
}

CXMLTransaction::CXMLTransaction() : m_owns(true) { InitializeLocalMediator(); }

CXMLTransaction::CXMLTransaction(CSNMPMediator*) : m_owns(true) {}

CXMLTransaction::~CXMLTransaction() {
    if (m_owns)
        for (Endpoint* e : m_endpoints) delete e;
}

void CXMLTransaction::InitializeLocalMediator() {
    if (!m_endpoints.empty()) return;
    CHostAttributesList hosts;
    CHostInterface::GetInterfaces(hosts);
    for (size_t i = 0; i < hosts.GetSize(); ++i) {
        auto* e = new Endpoint;
        CopyField(e->Address, hosts.GetItem(i)->IPAddress);
        (void)e->Transport.Initialize(NarrowField(e->Address).c_str(), kTagMessagePort);
        m_endpoints.push_back(e);
    }
}

bool CXMLTransaction::ExecuteImp(const char* printer, CSNMPMediator* transport, TagValuePair* request,
                                 TagValuePair* response) {
    CXMLBase message(request);
    if (!transport || transport->Execute(printer, &message) <= 0) return false;
    if (response) {
        response->List = message.Response().List;
        response->Tag[0] = response->Value[0] = 0;
    }
    return true;
}

int CXMLTransaction::Execute(const char* printer, TagValuePair* request, TagValuePair* response) {
    InitializeLocalMediator();
    SetNetCommError(kNetCommSuccess);
    for (Endpoint* e : m_endpoints) (void)ExecuteImp(printer, &e->Transport, request, response);
    return 0;
}

int CXMLTransaction::SetPrinterAuthorization(const char* printer, const WCHAR* user, const WCHAR* password) {
    InitializeLocalMediator();
    CHostAddress resolver;
    const ULONG address = printer ? resolver.IPv4FromText(printer) : 0;
    char dotted[16];
    const BYTE* a = reinterpret_cast<const BYTE*>(&address);
    std::snprintf(dotted, sizeof dotted, "%d.%d.%d.%d", a[0], a[1], a[2], a[3]);
    for (Endpoint* e : m_endpoints) {
        const ULONG own = NetAddressOfField(e->Address);
        const BYTE* b = reinterpret_cast<const BYTE*>(&own);
        char hex[16];
        // As "%#.2x" writes it: the "0x" only before a first byte that is not 0.
        std::snprintf(hex, sizeof hex, "%#.2x%.2x%.2x%.2x", b[0], b[1], b[2], b[3]);
        TagValuePair request{};
        AddTag(request.List, WTEXT("type"), WTEXT("1"));
        AddTag(request.List, WTEXT("ipaddr"), CXString(hex));
        AddTag(request.List, WTEXT("user"), user ? user : WTEXT(""));
        if (password) AddTag(request.List, WTEXT("pass"), password);
        (void)ExecuteImp(dotted, &e->Transport, &request, nullptr);
        // The password leaves no copy behind in the request's list.
        if (TagValue* pass = request.List.GetItem(WTEXT("pass"))) WipeSecret(pass->Value, sizeof pass->Value);
    }
    return 1;
}
