// VERSIONINFO: a tree of nodes, each {wLength, wValueLength, wType, key, padding, value,
// padding, children}, children starting on DWORD boundaries of the resource and a node's
// length ending with its last child.
#include "rc_version.h"

#include <string>

#include "rc_bytes.h"
#include "rc_error.h"

namespace rc {

namespace {

constexpr uint32_t kFixedSignature = 0xFEEF04BD;
constexpr uint32_t kFixedStructVersion = 0x00010000;

struct Node {
    std::u16string key;
    bool text = false;             // a string value (wType 1)
    std::u16string textValue;      // with text
    std::vector<uint8_t> binary;   // otherwise
    bool block = false;
    std::vector<Node> children;
};

void writeNode(Bytes& out, const Node& n) {
    out.align4();
    const size_t start = out.size();
    out.word(0);  // length, set below
    if (n.block)
        out.word(0);
    else if (n.text)
        out.word(uint32_t(n.textValue.empty() ? 0 : n.textValue.size() + 1));
    else
        out.word(uint32_t(n.binary.size()));
    out.word(n.block || n.text ? 1 : 0);
    out.text(n.key);
    out.align4();
    if (!n.block) {
        if (n.text) {
            if (!n.textValue.empty()) out.text(n.textValue);
        } else {
            for (uint8_t b : n.binary) out.byte(b);
        }
    }
    for (const Node& child : n.children) writeNode(out, child);
    out.patchWord(start, uint32_t(out.size() - start));
}

// BEGIN { BLOCK "key" BEGIN ... END | VALUE "key" [, value]... } END
std::vector<Node> parseChildren(Cursor& in, const Token& keyword) {
    std::vector<Node> out;
    in.expectBegin();
    while (!in.isEnd()) {
        const Token& t = in.peek();
        if (t.kind == Token::End) throw Error(keyword.where, "VERSIONINFO without END");
        Node n;
        if (in.take("BLOCK")) {
            n.block = true;
            n.key = in.string("a block name").str;
            n.children = parseChildren(in, keyword);
        } else if (in.take("VALUE")) {
            n.key = in.string("a value name").str;
            // A value is text when its first item is a string, else numbers: WORDs, or DWORDs
            // where written with L.
            bool first = true;
            while (in.isPunct(',')) {
                in.next();
                if (in.peek().kind == Token::String && (first || n.text)) {
                    n.text = true;
                    n.textValue += in.next().str;
                } else {
                    const bool isLong = in.peek().isLong;
                    const uint32_t v = in.expression();
                    for (int i = 0; i < (isLong ? 4 : 2); ++i) n.binary.push_back(uint8_t(v >> (8 * i)));
                }
                first = false;
            }
        } else {
            throw Error(t.where, "expected BLOCK or VALUE but found " + Cursor::show(t));
        }
        out.push_back(std::move(n));
    }
    in.next();
    return out;
}

}  // namespace

std::vector<uint8_t> parseVersionInfo(Cursor& in, const Token& keyword) {
    uint32_t fixed[13] = {kFixedSignature, kFixedStructVersion};
    // FILEVERSION and PRODUCTVERSION: four numbers, major and minor in the high DWORD.
    const auto version = [&](uint32_t& ms, uint32_t& ls) {
        uint32_t parts[4] = {};
        for (int i = 0; i < 4; ++i) {
            if (i > 0 && !in.takePunct(',')) break;
            parts[i] = in.expression() & 0xFFFF;
        }
        ms = parts[0] << 16 | parts[1];
        ls = parts[2] << 16 | parts[3];
    };
    for (;;) {
        if (in.take("FILEVERSION"))
            version(fixed[2], fixed[3]);
        else if (in.take("PRODUCTVERSION"))
            version(fixed[4], fixed[5]);
        else if (in.take("FILEFLAGSMASK"))
            fixed[6] = in.expression();
        else if (in.take("FILEFLAGS"))
            fixed[7] = in.expression();
        else if (in.take("FILEOS"))
            fixed[8] = in.expression();
        else if (in.take("FILETYPE"))
            fixed[9] = in.expression();
        else if (in.take("FILESUBTYPE"))
            fixed[10] = in.expression();
        else
            break;
    }
    Node root;
    root.key = u"VS_VERSION_INFO";
    for (uint32_t v : fixed)
        for (int i = 0; i < 4; ++i) root.binary.push_back(uint8_t(v >> (8 * i)));
    root.children = parseChildren(in, keyword);
    Bytes out;
    writeNode(out, root);
    return out.data();
}

}  // namespace rc
