// File and inline resource data.
#include "rc_files.h"

#include <fstream>
#include <iterator>

#include "rc_bytes.h"

namespace rc {

namespace {

constexpr uint16_t kRtIcon = 3;
constexpr uint16_t kRtGroupIcon = 14;
constexpr uint16_t kRtCursor = 1;
constexpr uint16_t kRtGroupCursor = 12;
constexpr size_t kBitmapFileHeader = 14;
constexpr size_t kIconDirSize = 6;
constexpr size_t kIconFileEntrySize = 16;
constexpr uint32_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER

uint16_t wordAt(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
uint32_t dwordAt(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(wordAt(b, at)) | (static_cast<uint32_t>(wordAt(b, at + 2)) << 16);
}

std::string narrow(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

std::vector<uint8_t> ResourceFiles::load(const Token& name) {
    namespace fs = std::filesystem;
    const std::string wanted = narrow(name.str);
    // Scripts written for Windows name files with backslashes.
    std::string portable = wanted;
    for (char& c : portable)
        if (c == '\\') c = '/';
    std::vector<fs::path> candidates;
    if (fs::path(portable).is_absolute()) {
        candidates.emplace_back(portable);
    } else {
        candidates.push_back(fs::path(name.where.file).parent_path() / portable);
        for (const auto& dir : includeDirs) candidates.push_back(dir / portable);
    }
    std::error_code ec;
    for (const auto& c : candidates) {
        if (!fs::is_regular_file(c, ec)) continue;
        std::ifstream in(c, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) throw Error(name.where, "cannot read " + wanted);
        read.push_back(c);
        return bytes;
    }
    throw Error(name.where, "cannot find resource file " + wanted);
}

std::vector<uint8_t> parseInlineData(Cursor& in, const Token& start) {
    in.expectBegin();
    Bytes out;
    while (!in.isEnd()) {
        const Token& item = in.peek();
        if (item.kind == Token::End) throw Error(start.where, "resource data without END");
        if (item.kind == Token::String) {
            for (char16_t u : item.str) {
                if (!item.wide && u > 0xFF) throw Error(item.where, "a narrow string holds only bytes");
                if (item.wide)
                    out.word(u);
                else
                    out.byte(u);
            }
            in.next();
        } else {
            const bool isLong = item.kind == Token::Number && item.isLong;
            const uint32_t v = in.expression();
            if (!isLong && v > 0xFFFF && v < 0xFFFF8000u)
                throw Error(item.where, "value " + std::to_string(v) + " needs the L suffix");
            if (isLong)
                out.dword(v);
            else
                out.word(v);
        }
        in.skipComma();
    }
    in.next();
    return std::move(out.data());
}

std::vector<uint8_t> bitmapResource(const std::vector<uint8_t>& file, const Token& name) {
    if (file.size() < kBitmapFileHeader + 12 || file[0] != 'B' || file[1] != 'M')
        throw Error(name.where, "not a bitmap file: " + narrow(name.str));
    return std::vector<uint8_t>(file.begin() + kBitmapFileHeader, file.end());
}

void addIconResources(const std::vector<uint8_t>& file, const Token& fileName, const ResourceName& name,
                      uint16_t language, ResourceSet& out) {
    const auto bad = [&](const char* why) { return Error(fileName.where, std::string(why) + ": " + narrow(fileName.str)); };
    if (file.size() < kIconDirSize || wordAt(file, 0) != 0 || wordAt(file, 2) != 1) throw bad("not an icon file");
    const uint16_t count = wordAt(file, 4);
    if (count == 0) throw bad("an icon file without images");
    if (file.size() < kIconDirSize + size_t(count) * kIconFileEntrySize) throw bad("a cut icon file");
    Bytes group;
    group.word(0);
    group.word(1);  // icons, not cursors
    group.word(count);
    for (uint16_t i = 0; i < count; ++i) {
        const size_t e = kIconDirSize + size_t(i) * kIconFileEntrySize;
        const uint32_t size = dwordAt(file, e + 8), offset = dwordAt(file, e + 12);
        if (offset > file.size() || size > file.size() - offset) throw bad("an icon image outside its file");
        Resource image;
        image.type = ResourceName::fromId(kRtIcon);
        image.name = ResourceName::fromId(out.nextIconId(fileName.where));
        image.language = language;
        image.data.assign(file.begin() + offset, file.begin() + offset + size);
        // The group entry is the file's entry with the image's id in place of its offset. A file
        // that leaves planes and depth 0 gets them from the image's own header, so that the
        // loader can still choose an image by depth.
        uint16_t planes = wordAt(file, e + 4), bits = wordAt(file, e + 6);
        if ((planes == 0 || bits == 0) && size >= kInfoHeaderSize && dwordAt(file, offset) == kInfoHeaderSize) {
            if (planes == 0) planes = wordAt(file, offset + 12);
            if (bits == 0) bits = wordAt(file, offset + 14);
        }
        for (size_t k = 0; k < 4; ++k) group.byte(file[e + k]);
        group.word(planes);
        group.word(bits);
        group.dword(size);
        group.word(image.name.id);
        out.add(std::move(image), fileName.where);
    }
    Resource r;
    r.type = ResourceName::fromId(kRtGroupIcon);
    r.name = name;
    r.language = language;
    r.data = std::move(group.data());
    out.add(std::move(r), fileName.where);
}

void addCursorResources(const std::vector<uint8_t>& file, const Token& fileName, const ResourceName& name,
                        uint16_t language, ResourceSet& out) {
    const auto bad = [&](const char* why) { return Error(fileName.where, std::string(why) + ": " + narrow(fileName.str)); };
    if (file.size() < kIconDirSize || wordAt(file, 0) != 0 || wordAt(file, 2) != 2) throw bad("not a cursor file");
    const uint16_t count = wordAt(file, 4);
    if (count == 0) throw bad("a cursor file without images");
    if (file.size() < kIconDirSize + size_t(count) * kIconFileEntrySize) throw bad("a cut cursor file");
    Bytes group;
    group.word(0);
    group.word(2);  // cursors
    group.word(count);
    for (uint16_t i = 0; i < count; ++i) {
        // The file's entry: width, height, colours, reserved, the hotspot's x and y, size, offset.
        const size_t e = kIconDirSize + size_t(i) * kIconFileEntrySize;
        const uint32_t size = dwordAt(file, e + 8), offset = dwordAt(file, e + 12);
        if (offset > file.size() || size > file.size() - offset) throw bad("a cursor image outside its file");
        if (size < kInfoHeaderSize || dwordAt(file, offset) != kInfoHeaderSize) throw bad("a cursor image without its header");
        // The image resource is the hotspot followed by the image; the group's entry gives the
        // image's width, its height as the image's header does (colour and mask), its planes and
        // depth from that header, the resource's size and its id.
        Resource image;
        image.type = ResourceName::fromId(kRtCursor);
        image.name = ResourceName::fromId(out.nextCursorId(fileName.where));
        image.language = language;
        Bytes body;
        body.word(wordAt(file, e + 4));
        body.word(wordAt(file, e + 6));
        for (uint32_t k = 0; k < size; ++k) body.byte(file[offset + k]);
        image.data = std::move(body.data());
        group.word(file[e] ? file[e] : 256);
        group.word(uint16_t((file[e + 1] ? file[e + 1] : 256) * 2));
        group.word(wordAt(file, offset + 12));
        group.word(wordAt(file, offset + 14));
        group.dword(uint32_t(image.data.size()));
        group.word(image.name.id);
        out.add(std::move(image), fileName.where);
    }
    Resource r;
    r.type = ResourceName::fromId(kRtGroupCursor);
    r.name = name;
    r.language = language;
    r.data = std::move(group.data());
    out.add(std::move(r), fileName.where);
}

}  // namespace rc
