// Distinguished names as text, both ways, in Windows' X.500 form: "CN=Name, O=Maker, C=JP",
// relative names in stored order (or reversed), multi-valued ones joined by " + ", values that
// hold separators quoted. Texts are in the ANSI code page.
#include <openssl/asn1.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/x509.h>

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "crypt_objects.h"

namespace {

using platcrypt::Bytes;

struct Key {
    const char* oid;
    const char* x500;
};

// Windows' keys; other attributes are shown by their dotted identifier.
const Key kKeys[] = {
    {"2.5.4.3", "CN"},        {"2.5.4.7", "L"},          {"2.5.4.10", "O"},     {"2.5.4.11", "OU"},
    {"2.5.4.6", "C"},         {"2.5.4.8", "S"},          {"2.5.4.9", "STREET"}, {"2.5.4.12", "T"},
    {"2.5.4.42", "G"},        {"2.5.4.43", "I"},         {"2.5.4.4", "SN"},     {"2.5.4.5", "SERIALNUMBER"},
    {"0.9.2342.19200300.100.1.25", "DC"}, {"1.2.840.113549.1.9.1", "E"}, {"2.5.4.17", "PostalCode"},
    {"2.5.4.13", "Description"}, {"2.5.4.46", "dnQualifier"}, {"2.5.4.20", "Phone"},
};

std::string oidText(const ASN1_OBJECT* obj) {
    char text[128] = {0};
    OBJ_obj2txt(text, sizeof text, obj, 1);
    return text;
}

const char* keyOf(const std::string& oid) {
    for (const Key& k : kKeys)
        if (oid == k.oid) return k.x500;
    return nullptr;
}

// A string attribute's text as UTF-16; false for a value that is no string type.
bool stringValue(const ASN1_STRING* s, std::u16string& out) {
    out.clear();
    const unsigned char* d = ASN1_STRING_get0_data(s);
    const int n = ASN1_STRING_length(s);
    switch (ASN1_STRING_type(s)) {
    case V_ASN1_PRINTABLESTRING:
    case V_ASN1_IA5STRING:
    case V_ASN1_NUMERICSTRING:
    case V_ASN1_VISIBLESTRING:
    case V_ASN1_T61STRING:  // taken as Latin-1, as OpenSSL reads it
        for (int i = 0; i < n; ++i) out.push_back(char16_t(d[i]));
        return true;
    case V_ASN1_BMPSTRING:
        for (int i = 0; i + 1 < n; i += 2) out.push_back(char16_t((d[i] << 8) | d[i + 1]));
        return true;
    case V_ASN1_UNIVERSALSTRING:
        for (int i = 0; i + 3 < n; i += 4) {
            const unsigned long c = (unsigned long)(d[i]) << 24 | d[i + 1] << 16 | d[i + 2] << 8 | d[i + 3];
            if (c >= 0x10000) {
                out.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
                out.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
            } else {
                out.push_back(char16_t(c));
            }
        }
        return true;
    case V_ASN1_UTF8STRING: {
        const int wide = MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(d), n, nullptr, 0);
        out.resize(size_t(wide > 0 ? wide : 0));
        if (wide > 0) MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(d), n, out.data(), wide);
        return true;
    }
    default:
        return false;
    }
}

std::u16string ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The value as Windows writes it: quoted when it holds a separator or starts or ends with a
// blank; a value of no string type as '#' and the hex of its encoding.
std::u16string valueText(const X509_NAME_ENTRY* e, bool quote) {
    const ASN1_STRING* s = X509_NAME_ENTRY_get_data(e);
    std::u16string v;
    if (!stringValue(s, v)) {
        static const char kHex[] = "0123456789ABCDEF";
        std::string hex = "#";
        unsigned char* der = nullptr;
        ASN1_TYPE* t = ASN1_TYPE_new();
        ASN1_TYPE_set1(t, ASN1_STRING_type(s), s);
        const int n = i2d_ASN1_TYPE(t, &der);
        for (int i = 0; i < n; ++i) {
            hex.push_back(kHex[der[i] >> 4]);
            hex.push_back(kHex[der[i] & 15]);
        }
        OPENSSL_free(der);
        ASN1_TYPE_free(t);
        return ascii(hex);
    }
    if (!quote) return v;
    bool needs = v.empty() || v.front() == u' ' || v.back() == u' ';
    for (char16_t c : v)
        if (std::u16string_view(u",+=\"\n<>#;").find(c) != std::u16string_view::npos) needs = true;
    if (!needs) return v;
    std::u16string q = u"\"";
    for (char16_t c : v) {
        if (c == u'"') q.push_back(u'"');
        q.push_back(c);
    }
    q.push_back(u'"');
    return q;
}

// The relative names of a name, each its attributes in order.
std::vector<std::vector<const X509_NAME_ENTRY*>> rdns(const X509_NAME* name) {
    std::vector<std::vector<const X509_NAME_ENTRY*>> out;
    int set = -1;
    for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
        const X509_NAME_ENTRY* e = X509_NAME_get_entry(name, i);
        if (out.empty() || X509_NAME_ENTRY_set(e) != set) out.emplace_back();
        set = X509_NAME_ENTRY_set(e);
        out.back().push_back(e);
    }
    return out;
}

X509_NAME* parseName(const CERT_NAME_BLOB* blob) {
    if (blob == nullptr || (blob->cbData > 0 && blob->pbData == nullptr)) return nullptr;
    const unsigned char* p = blob->pbData;
    X509_NAME* name = d2i_X509_NAME(nullptr, &p, long(blob->cbData));
    if (name != nullptr && p != blob->pbData + blob->cbData) {
        X509_NAME_free(name);
        name = nullptr;
    }
    if (name == nullptr) ERR_clear_error();
    return name;
}

std::u16string nameText(const X509_NAME* name, DWORD strType) {
    const DWORD kind = strType & 0xFFFF;
    const bool reverse = (strType & CERT_NAME_STR_REVERSE_FLAG) != 0;
    const bool quote = (strType & CERT_NAME_STR_NO_QUOTING_FLAG) == 0;
    std::u16string rdnSep = u", ", plusSep = u" + ";
    if (strType & CERT_NAME_STR_SEMICOLON_FLAG) rdnSep = u"; ";
    if (strType & CERT_NAME_STR_CRLF_FLAG) rdnSep = u"\r\n";
    if (strType & CERT_NAME_STR_COMMA_FLAG) rdnSep = u", ";
    if (strType & CERT_NAME_STR_NO_PLUS_FLAG) plusSep = u" ";
    auto list = rdns(name);
    if (reverse) std::reverse(list.begin(), list.end());
    std::u16string out;
    for (size_t r = 0; r < list.size(); ++r) {
        if (r > 0) out += rdnSep;
        for (size_t a = 0; a < list[r].size(); ++a) {
            if (a > 0) out += plusSep;
            const std::string oid = oidText(X509_NAME_ENTRY_get_object(list[r][a]));
            if (kind != CERT_SIMPLE_NAME_STR) {
                const char* key = keyOf(oid);
                out += key != nullptr ? ascii(key) : ascii(kind == CERT_OID_NAME_STR ? "OID." + oid : oid);
                out += u"=";
            }
            out += valueText(list[r][a], quote);
        }
    }
    return out;
}

// Writes text in the ANSI code page as Windows' A functions do: characters written,
// terminator included, or the size needed without a buffer.
DWORD handOut(const std::u16string& text, LPSTR out, DWORD size) {
    const int n = text.empty() ? 0
                               : WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0, nullptr,
                                                     nullptr);
    const DWORD needed = DWORD(n) + 1;
    if (out == nullptr || size == 0) return needed;
    std::string narrow(size_t(n), '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), narrow.data(), n, nullptr, nullptr);
    const DWORD copied = DWORD(narrow.size()) < size - 1 ? DWORD(narrow.size()) : size - 1;
    std::memcpy(out, narrow.data(), copied);
    out[copied] = '\0';
    return copied + 1;
}

// --- Text to name ---

bool printable(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           std::u16string_view(u" '()+,-./:=?").find(c) != std::u16string_view::npos;
}

const char* oidOf(const std::u16string& key) {
    std::string k;
    for (char16_t c : key) k.push_back(char(c < 128 ? c : '?'));
    for (const Key& entry : kKeys)
        if (strcasecmp(k.c_str(), entry.x500) == 0) return entry.oid;
    if (k == "ST") return "2.5.4.8";
    return nullptr;
}

// The encoding Windows chooses for a value: PrintableString when it can, IA5 for e-mail and
// domain parts, else T61String (8-bit text, with the T61 flag), UTF8String (with the UTF-8
// flag) or BMPString.
bool addValue(X509_NAME* name, ASN1_OBJECT* obj, const std::string& oid, const std::u16string& value, DWORD flags,
              int set) {
    bool allPrintable = true, eightBit = true;
    for (char16_t c : value) {
        allPrintable = allPrintable && printable(c);
        eightBit = eightBit && c < 0x100;
    }
    int type;
    std::string bytes;
    if (oid == "1.2.840.113549.1.9.1" || oid == "0.9.2342.19200300.100.1.25") {
        type = V_ASN1_IA5STRING;
        for (char16_t c : value) {
            if (c >= 0x80) return false;
            bytes.push_back(char(c));
        }
    } else if (allPrintable) {
        type = V_ASN1_PRINTABLESTRING;
        for (char16_t c : value) bytes.push_back(char(c));
    } else if ((flags & CERT_NAME_STR_ENABLE_T61_UNICODE_FLAG) && eightBit) {
        type = V_ASN1_T61STRING;
        for (char16_t c : value) bytes.push_back(char(c));
    } else if (flags & CERT_NAME_STR_ENABLE_UTF8_UNICODE_FLAG) {
        type = V_ASN1_UTF8STRING;
        const int n = WideCharToMultiByte(CP_UTF8, 0, value.data(), int(value.size()), nullptr, 0, nullptr, nullptr);
        bytes.resize(size_t(n));
        WideCharToMultiByte(CP_UTF8, 0, value.data(), int(value.size()), bytes.data(), n, nullptr, nullptr);
    } else {
        type = V_ASN1_BMPSTRING;
        for (char16_t c : value) {
            bytes.push_back(char(c >> 8));
            bytes.push_back(char(c & 0xFF));
        }
    }
    return X509_NAME_add_entry_by_OBJ(name, obj, type, reinterpret_cast<const unsigned char*>(bytes.data()),
                                      int(bytes.size()), -1, set) == 1;
}

struct Attribute {
    std::u16string key, value;
    bool startsRdn;
};

// Parses "key=value" pairs split by ',' or ';' (a new relative name) and '+' (the same one);
// returns the offset of the first bad character, or npos.
size_t parseText(const std::u16string& s, DWORD flags, std::vector<Attribute>& out) {
    size_t i = 0;
    bool startsRdn = true;
    auto blanks = [&] {
        while (i < s.size() && (s[i] == u' ' || s[i] == u'\t' || s[i] == u'\r' || s[i] == u'\n')) ++i;
    };
    blanks();
    if (i == s.size()) return std::u16string::npos;
    while (true) {
        blanks();
        const size_t keyStart = i;
        while (i < s.size() && s[i] != u'=' && s[i] != u',' && s[i] != u';' && s[i] != u'+') ++i;
        if (i == s.size() || s[i] != u'=') return keyStart;
        std::u16string key = s.substr(keyStart, i - keyStart);
        while (!key.empty() && key.back() == u' ') key.pop_back();
        if (key.empty()) return keyStart;
        ++i;
        blanks();
        std::u16string value;
        if (i < s.size() && s[i] == u'"') {
            ++i;
            while (true) {
                if (i == s.size()) return i;
                if (s[i] == u'"') {
                    if (i + 1 < s.size() && s[i + 1] == u'"') {
                        value.push_back(u'"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value.push_back(s[i++]);
            }
            blanks();
        } else {
            while (i < s.size() && s[i] != u',' && s[i] != u';' &&
                   !(s[i] == u'+' && !(flags & CERT_NAME_STR_NO_PLUS_FLAG)))
                value.push_back(s[i++]);
            while (!value.empty() && value.back() == u' ') value.pop_back();
        }
        out.push_back({key, value, startsRdn});
        if (i == s.size()) return std::u16string::npos;
        if (s[i] == u'+') {
            startsRdn = false;
        } else if (s[i] == u',' || s[i] == u';') {
            startsRdn = true;
        } else {
            return i;
        }
        ++i;
    }
}

}  // namespace

extern "C" DWORD WINAPI CertNameToStrA(DWORD, PCERT_NAME_BLOB blob, DWORD strType, LPSTR out, DWORD size) {
    X509_NAME* name = parseName(blob);
    if (name == nullptr) {
        if (out != nullptr && size > 0) out[0] = '\0';
        return 1;
    }
    const std::u16string text = nameText(name, strType);
    X509_NAME_free(name);
    return handOut(text, out, size);
}

extern "C" DWORD WINAPI CertGetNameStringA(PCCERT_CONTEXT context, DWORD type, DWORD flags, void*, LPSTR out,
                                           DWORD size) {
    if (context == nullptr || type != CERT_NAME_SIMPLE_DISPLAY_TYPE) return handOut(u"", out, size);
    const X509_NAME* name = (flags & CERT_NAME_ISSUER_FLAG) ? X509_get_issuer_name(platcrypt::certObj(context)->x509)
                                                            : X509_get_subject_name(platcrypt::certObj(context)->x509);
    // The first common name, else unit, organisation or e-mail, else the first attribute.
    for (const char* oid : {"2.5.4.3", "2.5.4.11", "2.5.4.10", "1.2.840.113549.1.9.1"}) {
        for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
            const X509_NAME_ENTRY* e = X509_NAME_get_entry(name, i);
            if (oidText(X509_NAME_ENTRY_get_object(e)) == oid) return handOut(valueText(e, false), out, size);
        }
    }
    if (X509_NAME_entry_count(name) > 0) return handOut(valueText(X509_NAME_get_entry(name, 0), false), out, size);
    return handOut(u"", out, size);
}

extern "C" BOOL WINAPI CertStrToNameA(DWORD type, LPCSTR text, DWORD strType, void*, BYTE* encoded, DWORD* size,
                                      LPCSTR* error) {
    if (error != nullptr) *error = nullptr;
    if (!platcrypt::validEncoding(type) || size == nullptr) {
        SetLastError(DWORD(E_INVALIDARG));
        return FALSE;
    }
    const std::string narrow = text != nullptr ? text : "";
    std::u16string wide;
    if (!narrow.empty()) {
        const int n = MultiByteToWideChar(CP_ACP, 0, narrow.data(), int(narrow.size()), nullptr, 0);
        wide.resize(size_t(n > 0 ? n : 0));
        if (n > 0) MultiByteToWideChar(CP_ACP, 0, narrow.data(), int(narrow.size()), wide.data(), n);
    }
    std::vector<Attribute> attributes;
    const size_t bad = parseText(wide, strType, attributes);
    X509_NAME* name = X509_NAME_new();
    size_t failedAt = bad;
    if (bad == std::u16string::npos) {
        std::vector<Attribute> ordered;
        if (strType & CERT_NAME_STR_REVERSE_FLAG) {
            // Reverse the relative names, keeping each one's attributes in order.
            std::vector<std::vector<Attribute>> groups;
            for (const Attribute& a : attributes) {
                if (a.startsRdn || groups.empty()) groups.emplace_back();
                groups.back().push_back(a);
            }
            for (auto g = groups.rbegin(); g != groups.rend(); ++g)
                for (size_t k = 0; k < g->size(); ++k) {
                    Attribute a = (*g)[k];
                    a.startsRdn = k == 0;
                    ordered.push_back(a);
                }
        } else {
            ordered = attributes;
        }
        for (const Attribute& a : ordered) {
            std::string oid;
            if (const char* known = oidOf(a.key)) {
                oid = known;
            } else {
                std::u16string k = a.key;
                if (k.size() > 4 && (k.compare(0, 4, u"OID.") == 0 || k.compare(0, 4, u"oid.") == 0)) k = k.substr(4);
                for (char16_t c : k) oid.push_back(char(c < 128 ? c : '?'));
            }
            ASN1_OBJECT* obj = OBJ_txt2obj(oid.c_str(), 1);
            const bool added = obj != nullptr && addValue(name, obj, oid, a.value, strType, a.startsRdn ? 0 : -1);
            ASN1_OBJECT_free(obj);
            if (!added) {
                failedAt = 0;
                break;
            }
        }
    }
    if (failedAt != std::u16string::npos) {
        X509_NAME_free(name);
        if (error != nullptr && text != nullptr) {
            // The offset in the narrow text of the character where parsing stopped.
            const int prefix = WideCharToMultiByte(CP_ACP, 0, wide.data(), int(failedAt), nullptr, 0, nullptr, nullptr);
            *error = text + (prefix > 0 ? prefix : 0);
        }
        SetLastError(DWORD(CRYPT_E_INVALID_X500_STRING));
        return FALSE;
    }
    unsigned char* der = nullptr;
    const int n = i2d_X509_NAME(name, &der);
    X509_NAME_free(name);
    if (n <= 0) {
        SetLastError(DWORD(CRYPT_E_INVALID_X500_STRING));
        return FALSE;
    }
    BOOL ok = TRUE;
    if (encoded != nullptr) {
        if (*size < DWORD(n)) {
            SetLastError(ERROR_MORE_DATA);
            ok = FALSE;
        } else {
            std::memcpy(encoded, der, size_t(n));
        }
    }
    *size = DWORD(n);
    OPENSSL_free(der);
    return ok;
}
