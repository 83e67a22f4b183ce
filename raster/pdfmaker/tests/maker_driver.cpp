// The document writer driven step by step for its tests.
#include "maker_driver.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace maker_test {

namespace {

const FmtLibPdfSecParam kNoSecurity{};
const FmtLibPdfSigParam kNoSignature{};

}  // namespace

Driver::Driver(uint16_t max_pages, const std::string& directory, int number) : buffer_(kOutBufSize) {
    out = {kOutBufSize, 0, buffer_.data()};
    initResult = FmtLibPdfMakerInit(&param, max_pages);
    if (initResult != 0) return;
    initResult = FmtLibPdfMakerInit2(&param, number, directory.c_str());
    if (initResult == 0) initResult = FmtLibPdfMakerInitParam(&param);
}

Driver::~Driver() {
    if (param.object.xrefTbl != nullptr) FmtLibPdfMakerEnd(&param);
}

void Driver::drain() {
    file.append(reinterpret_cast<const char*>(out.pBuf), size_t(out.fill));
    out.fill = 0;
}

int32_t Driver::step(const std::function<int32_t()>& call) {
    for (;;) {
        const int32_t rc = call();
        if (rc != FMTL_PDF_MAKER_AGAIN) return rc;
        drain();
    }
}

int32_t Driver::begin(const char* creator, const FmtLibPdfSecParam* sec) {
    const FmtLibPdfFileParam fp{creator, nullptr, 0, sec ? sec : &kNoSecurity, &kNoSignature};
    if (int32_t rc = FmtLibPdfMakerSetParam(&param, &fp, version)) return rc;
    if (int32_t rc = FmtLibPdfMakerFileHeader(&param, &out, version)) return rc;
    return FmtLibPdfMakerFileInfo(&param, &out, creator, nullptr);
}

int32_t Driver::startPage(const FmtLibPdfMakerPageIn& in) {
    if (int32_t rc = FmtLibPdfMakerPageParam(&param)) return rc;
    return FmtLibPdfMakerSetPageParam(&param, &in);
}

int32_t Driver::image(const FmtLibPdfImageParam& image, const Bytes& data, size_t piece) {
    if (out.size - out.fill < 2048) drain();
    if (int32_t rc = FmtLibPdfMakerImageHeader(&param, &out, &image)) return rc;
    size_t at = 0;
    do {
        const size_t n = std::min(piece, data.size() - at);
        // Room for the piece and what encryption adds to it.
        if (size_t(out.size - out.fill) < n + 64) drain();
        if (int32_t rc = FmtLibPdfMakerImageData(&param, &out, data.data() + at, int32_t(n))) return rc;
        at += n;
    } while (at < data.size());
    if (out.size - out.fill < 2048) drain();
    return FmtLibPdfMakerImageTrailer(&param, &out);
}

int32_t Driver::endPage(int32_t W, int32_t H, int32_t rx, int32_t ry) {
    if (int32_t rc = step([&] { return FmtLibPdfMakerPageContent(&param, &out, W, H, rx, ry); })) return rc;
    return step([&] { return FmtLibPdfMakerPagePage(&param, &out, W, H, rx, ry); });
}

int32_t Driver::finish() {
    const std::function<int32_t()> steps[] = {
        [&] { return FmtLibPdfMakerFileCatalog(&param, &out); },
        [&] { return FmtLibPdfMakerFilePages(&param, &out); },
        [&] { return FmtLibPdfMakerFileEncrypt(&param, &out); },
        [&] { return FmtLibPdfMakerFileXref(&param, &out); },
        [&] { return FmtLibPdfMakerFileTrailer(&param, &out); },
    };
    for (const auto& s : steps) {
        if (out.size - out.fill < 2048) drain();
        if (int32_t rc = step(s)) return rc;
    }
    drain();
    return 0;
}

int32_t Driver::onePage(const FmtLibPdfImageParam& image, const Bytes& data, int32_t rx, int32_t ry,
                        const FmtLibPdfMakerPageIn& in) {
    if (int32_t rc = begin()) return rc;
    if (int32_t rc = startPage(in)) return rc;
    if (int32_t rc = this->image(image, data)) return rc;
    if (int32_t rc = endPage(image.w, image.h, rx, ry)) return rc;
    return finish();
}

FmtLibPdfImageParam imageRecord(int32_t kind, int32_t w, int32_t h, uint8_t bits, uint8_t compression,
                                uint8_t colorSpace, int32_t length) {
    FmtLibPdfImageParam p{};
    p.kind = kind;
    p.width = w;
    p.height = h;
    p.bits = bits;
    p.compression = compression;
    p.colorSpace = colorSpace;
    p.white[0] = p.white[1] = p.white[2] = 255;
    p.w = w;
    p.h = h;
    p.length = length;
    return p;
}

Bytes hexGray(int w, int h, char digit) {
    Bytes b(size_t(2 * w * h), uint8_t(digit));
    b.push_back('>');
    return b;
}

FmtLibPdfImageParam hexRecord(int w, int h, bool known) {
    return imageRecord(1, w, h, 8, FMTL_PDF_COMP_HEX, FMTL_PDF_CS_GRAY, known ? 2 * w * h + 1 : 0);
}

long objectOffset(const std::string& file, int number) {
    const std::string key = "\n" + std::to_string(number) + " 0 obj\n";
    const size_t at = file.find(key);
    return at == std::string::npos ? -1 : long(at + 1);
}

// Every "\nN 0 obj\n" in the file, by number, with where it starts.
std::vector<std::pair<int, long>> objectHeads(const std::string& file) {
    std::vector<std::pair<int, long>> heads;
    static const std::string tail = " 0 obj\n";
    for (size_t at = file.find(tail); at != std::string::npos; at = file.find(tail, at + 1)) {
        size_t start = at;
        while (start > 0 && file[start - 1] >= '0' && file[start - 1] <= '9') --start;
        if (start == at || start == 0 || file[start - 1] != '\n') continue;
        heads.emplace_back(std::stoi(file.substr(start, at - start)), long(start));
    }
    return heads;
}

std::map<int, long> objectOffsets(const std::string& file) {
    std::map<int, long> offsets;
    for (const auto& [number, at] : objectHeads(file)) offsets.emplace(number, at);
    return offsets;
}

std::vector<int> objectOrder(const std::string& file) {
    std::vector<int> order;
    for (const auto& head : objectHeads(file)) order.push_back(head.first);
    return order;
}

std::vector<std::pair<long, char>> xrefEntries(const std::string& file) {
    std::vector<std::pair<long, char>> entries;
    size_t at = file.rfind("\nxref\n");
    if (at == std::string::npos) return entries;
    at += 6;
    const size_t line = file.find('\n', at);
    const int count = std::stoi(file.substr(file.find(' ', at) + 1, line - at));
    at = line + 1;
    for (int i = 0; i < count && at + 20 <= file.size(); ++i, at += 20)
        entries.emplace_back(std::stol(file.substr(at, 10)), file[at + 17]);
    return entries;
}

std::string objectText(const std::string& file, int number) {
    const long at = objectOffset(file, number);
    if (at < 0) return {};
    const size_t body = file.find('\n', size_t(at)) + 1;
    return file.substr(body, file.find("endobj\n", body) - body);
}

std::string writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace maker_test
