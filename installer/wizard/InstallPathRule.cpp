// The path rule: normal forms compared part by part.
#include "InstallPathRule.h"

#include <string>
#include <vector>

namespace {

using Text = std::basic_string<WCHAR>;

bool isSeparator(WCHAR c) { return c == WTEXT('\\') || c == WTEXT('/'); }

bool isLetter(WCHAR c) { return (c >= WTEXT('a') && c <= WTEXT('z')) || (c >= WTEXT('A') && c <= WTEXT('Z')); }

WCHAR folded(WCHAR c) { return (c >= WTEXT('A') && c <= WTEXT('Z')) ? WCHAR(c + 32) : c; }

size_t length(const WCHAR* s) {
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

// "X:\..." (a drive) or "\\server\share\..." (a share): where the parts start; 0 when the path
// is not absolute.
size_t rootLength(const Text& p) {
    if (p.size() >= 3 && isLetter(p[0]) && p[1] == WTEXT(':') && isSeparator(p[2])) return 3;
    if (p.size() >= 2 && isSeparator(p[0]) && isSeparator(p[1])) return 2;
    return 0;
}

// The parts of the path after its root, with "." dropped and ".." taking back the part before;
// false for a ".." above the root or a part Windows would not keep as written.
bool parts(const Text& p, size_t from, std::vector<Text>& out) {
    Text part;
    for (size_t i = from; i <= p.size(); ++i) {
        if (i < p.size() && !isSeparator(p[i])) {
            part += p[i];
            continue;
        }
        if (part.empty() || part == WTEXT(".")) {
        } else if (part == WTEXT("..")) {
            if (out.empty()) return false;
            out.pop_back();
        } else if (part.back() == WTEXT('.') || part.back() == WTEXT(' ')) {
            return false;
        } else {
            out.push_back(part);
        }
        part.clear();
    }
    return true;
}

bool sameText(const Text& a, const Text& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (folded(a[i]) != folded(b[i])) return false;
    return true;
}

void clear(WCHAR* out, size_t chars) {
    if (out && chars) out[0] = 0;
}

}  // namespace

namespace InstallPathRule {

bool NormalForm(const WCHAR* path, WCHAR* out, size_t chars) {
    clear(out, chars);
    if (!path || !out || chars == 0) return false;
    const Text p(path, length(path));
    // Device and verbatim paths reach what no install folder holds.
    if (p.size() >= 4 && isSeparator(p[0]) && isSeparator(p[1]) && (p[2] == WTEXT('?') || p[2] == WTEXT('.')) &&
        isSeparator(p[3]))
        return false;
    const size_t root = rootLength(p);
    if (root == 0) return false;
    // A colon past the drive's names a stream of a file.
    for (size_t i = root; i < p.size(); ++i)
        if (p[i] == WTEXT(':')) return false;
    std::vector<Text> kept;
    if (!parts(p, root, kept)) return false;
    Text normal = root == 3 ? Text{p[0], WTEXT(':'), WTEXT('\\')} : Text(WTEXT("\\\\"));
    // A share needs its server and share name, which no ".." may take away.
    if (root == 2 && kept.size() < 2) return false;
    for (size_t i = 0; i < kept.size(); ++i) {
        normal += kept[i];
        if (i + 1 < kept.size()) normal += WTEXT('\\');
    }
    if (normal.size() + 1 > chars) return false;
    for (size_t i = 0; i < normal.size(); ++i) out[i] = normal[i];
    out[normal.size()] = 0;
    return true;
}

bool IsAtOrBelow(const WCHAR* path, const WCHAR* folder) {
    WCHAR a[4 * MAX_PATH], b[4 * MAX_PATH];
    if (!NormalForm(path, a, 4 * MAX_PATH) || !NormalForm(folder, b, 4 * MAX_PATH)) return false;
    const Text p(a), f(b);
    if (p.size() < f.size() || !sameText(p.substr(0, f.size()), f)) return false;
    // At the folder, or past a separator after it ("C:\ab" is not below "C:\a"); a drive's root
    // ends in its own separator.
    return p.size() == f.size() || f.back() == WTEXT('\\') || p[f.size()] == WTEXT('\\');
}

bool Accept(const WCHAR* path, const WCHAR* base, const WCHAR* const* roots, WCHAR* out, size_t chars) {
    clear(out, chars);
    if (!path || !*path || !out || chars == 0) return false;
    const Text p(path, length(path));
    Text full;
    if (rootLength(p) != 0 || (p.size() >= 4 && isSeparator(p[0]) && isSeparator(p[1]))) {
        full = p;
    } else if (!p.empty() && isSeparator(p[0])) {
        // From the root of the base's drive.
        if (!base || length(base) < 2) return false;
        full = Text(base, 2) + p;
    } else {
        if (p.size() >= 2 && p[1] == WTEXT(':')) return false;  // relative to a drive's current folder
        if (!base || !*base) return false;
        full = Text(base, length(base)) + WTEXT('\\') + p;
        // A relative path stays within the folder it is joined to.
        if (!IsAtOrBelow(full.c_str(), base)) return false;
        return NormalForm(full.c_str(), out, chars);
    }
    bool inside = base && *base && IsAtOrBelow(full.c_str(), base);
    for (const WCHAR* const* r = roots; !inside && r && *r; ++r) inside = **r && IsAtOrBelow(full.c_str(), *r);
    if (!inside) return false;
    return NormalForm(full.c_str(), out, chars);
}

}  // namespace InstallPathRule
