// A document writer driven as the converter drives it, its output collected into one file's
// bytes, for the writer's tests.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "FmtLibPdfMaker.h"

namespace maker_test {

using Bytes = std::vector<uint8_t>;

constexpr int kOutBufSize = 30928;

class Driver {
public:
    // A writer for max_pages pages whose temporary files live in directory.
    explicit Driver(uint16_t max_pages = 20, const std::string& directory = "", int number = 7);
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Takes what the buffer holds into the file.
    void drain();
    // Calls the step until it gives something else than "call again", draining in between.
    int32_t step(const std::function<int32_t()>& call);

    // SetParam, header and information object.
    int32_t begin(const char* creator = "ABC", const FmtLibPdfSecParam* sec = nullptr);
    // One image: header, data in pieces of at most piece bytes (drained when they would not
    // fit), trailer.
    int32_t image(const FmtLibPdfImageParam& image, const Bytes& data, size_t piece = 30900);
    // PageParam and SetPageParam before the images of a page.
    int32_t startPage(const FmtLibPdfMakerPageIn& in = {});
    // The content stream and the page object.
    int32_t endPage(int32_t W, int32_t H, int32_t rx, int32_t ry);
    // Catalog, page tree, /Encrypt, cross-reference table and trailer; the file is whole after.
    int32_t finish();
    // begin, one page of one image, finish.
    int32_t onePage(const FmtLibPdfImageParam& image, const Bytes& data, int32_t rx, int32_t ry,
                    const FmtLibPdfMakerPageIn& in = {});

    FmtLibPdfMakerParam param{};
    FmtLibPdfOutBuf out{};
    std::string file;  // what has been drained
    uint8_t version[2] = {0, 0};
    int32_t initResult = -1;

private:
    Bytes buffer_;
};

// An image record of the given kind and coding with its place the whole w x h.
FmtLibPdfImageParam imageRecord(int32_t kind, int32_t w, int32_t h, uint8_t bits, uint8_t compression,
                                uint8_t colorSpace, int32_t length);

// A gray image of w x h samples as hexadecimal text, which readers decode, and its record.
Bytes hexGray(int w, int h, char digit = '8');
FmtLibPdfImageParam hexRecord(int w, int h, bool known = true);

// The byte offset at which "N 0 obj" starts, or -1.
long objectOffset(const std::string& file, int number);
// Where each object starts, by number.
std::map<int, long> objectOffsets(const std::string& file);
// The numbers of the objects in the order they stand in the file.
std::vector<int> objectOrder(const std::string& file);
// The cross-reference entries (offset, 'n' or 'f') after "xref\n0 N\n", head entry first.
std::vector<std::pair<long, char>> xrefEntries(const std::string& file);
// The body of object N, from after "N 0 obj\n" to "endobj".
std::string objectText(const std::string& file, int number);

std::string writeFile(const std::string& path, const std::string& bytes);
Bytes readBytes(const std::string& path);

}  // namespace maker_test
