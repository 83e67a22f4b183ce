// Small PDF files written by hand for the parser's tests: objects by number, a classic
// cross-reference table with the true offsets, and the trailer, so that each case changes
// only the part it is about.
#pragma once

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "RstPdfReader.h"
#include "tool_fixtures.h"

struct PdfBuild {
    std::string header = "%PDF-1.4\n";
    std::map<int, std::string> objects;
    std::string trailer = "/Root 1 0 R";

    // The usual document: catalog 1, pages 2, one page 3 with the given contents and resources.
    static PdfBuild page(const std::string& content, const std::string& resources = "<< >>",
                         const std::string& page_extra = "") {
        PdfBuild b;
        b.objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
        b.objects[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
        b.objects[3] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources " + resources +
                       " /Contents 4 0 R " + page_extra + ">>";
        b.objects[4] = stream("", content);
        return b;
    }

    static std::string stream(const std::string& dict, const std::string& data) {
        return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    }
    // An image stream of the dictionary whose data, when it names /DCTDecode, begins as JPEG
    // data with a frame header of the dictionary's /Width and /Height and its colour space's
    // components (one for gray and masks, else three); other data are the bytes "JPEGDATA".
    static std::string image(const std::string& dict) {
        if (dict.find("/DCTDecode") == std::string::npos) return stream(dict, "JPEGDATA");
        auto number = [&](const char* key) {
            const size_t at = dict.find(key);
            return at == std::string::npos ? 0 : std::stoi(dict.substr(at + std::string(key).size()));
        };
        const int w = number("/Width "), h = number("/Height ");
        const bool gray = dict.find("/DeviceGray") != std::string::npos || dict.find("/CalGray") != std::string::npos ||
                          dict.find("/ImageMask") != std::string::npos;
        return stream(dict, jpeg_frame(w, h, gray ? 1 : 3) + "JPEGDATA");
    }
    // The start of JPEG data: SOI, a baseline frame header of w x h and n components, EOI.
    static std::string jpeg_frame(int w, int h, int n) {
        std::string frame = "\xFF\xD8\xFF\xC0";
        frame += char(0), frame += char(8 + 3 * n), frame += char(8);
        frame += char(h >> 8), frame += char(h & 0xFF), frame += char(w >> 8), frame += char(w & 0xFF), frame += char(n);
        for (int i = 1; i <= n; ++i) frame += char(i), frame += char(0x11), frame += char(0);
        return frame + "\xFF\xD9";
    }

    std::string bytes(std::vector<long>* offsets = nullptr) const {
        std::string out = header;
        int size = objects.empty() ? 1 : objects.rbegin()->first + 1;
        std::vector<long> at(size_t(size), 0);
        for (const auto& [n, body] : objects) {
            at[size_t(n)] = long(out.size());
            out += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
        }
        long xref = long(out.size());
        out += "xref\n0 " + std::to_string(size) + "\n";
        char line[32];
        for (int i = 0; i < size; ++i) {
            bool used = objects.count(i) != 0;
            std::snprintf(line, sizeof line, "%010ld %05d %c\r\n", used ? at[size_t(i)] : 0L, used ? 0 : 65535,
                          used ? 'n' : 'f');
            out += line;
        }
        out += "trailer\n<< /Size " + std::to_string(size) + " " + trailer + " >>\nstartxref\n" +
               std::to_string(xref) + "\n%%EOF\n";
        if (offsets) *offsets = at;
        return out;
    }

    std::string write(const std::string& name) const { return save(name, bytes()); }

    static std::string save(const std::string& name, const std::string& data) {
        std::string path = fixture_path(name);
        std::ofstream(path, std::ios::binary) << data;
        return path;
    }
};

// The parser run over one file: open, info, and a page when asked.
struct ParserRun {
    int open = -99, info = -99, page = -99;
    rst_pdf_doc_info doc{};
    std::vector<std::vector<uint32_t>> records;  // the page's chain, words of each record
    std::vector<std::string> texts;              // the information texts, bytes before the two zeros
    std::vector<std::string> raw;                // the same with the bytes after them
    std::string reason;                          // the parser's reason for the first non-zero code

    explicit ParserRun(const std::string& path, int page_number = 0)
        : texts(8, "<failed>"), raw(8) {
        open = rst_pdf_reader_open(path.c_str());
        if (open == 0) {
            info = rst_pdf_reader_info(&doc);
            if (info == 0) {
                for (int i = 0; i < 8; ++i) {
                    texts[size_t(i)] = doc.text[i] ? std::string(doc.text[i], size_t(doc.text_length[i])) : "<none>";
                    raw[size_t(i)] = doc.text[i] ? std::string(doc.text[i], size_t(doc.text_length[i]) + 2) : "";
                }
                if (page_number > 0) {
                    rst_pdf_record* chain = nullptr;
                    page = rst_pdf_reader_page(page_number, &chain);
                    for (rst_pdf_record* r = chain; r; r = r->next)
                        records.emplace_back(r->words, r->words + r->count);
                }
            }
        }
        if (code()) reason = rst_pdf_reader_reason();
        (void)rst_pdf_reader_close();
    }
    // The first non-zero code of the run.
    int code() const {
        if (open) return open;
        if (info) return info;
        return page == -99 ? 0 : page;
    }
};
