// The shared document of the PDF readers.
#include "RstReadPDFDocument.h"

#include <algorithm>
#include <vector>

namespace {

// The document the parser holds, if any, and whether it is suspended between two uses.
RstPDFDocument* g_held = nullptr;
bool g_suspended = false;

struct Entry {
    InputStorage* input;
    std::string name;
    std::weak_ptr<RstPDFDocument> document;
};

// The documents with live readers; those gone are dropped as the list is searched.
std::vector<Entry>& registry() {
    static std::vector<Entry> entries;
    return entries;
}

}  // namespace

std::shared_ptr<RstPDFDocument> RstPDFDocument::of(InputStorage* input, const std::string& name) {
    std::vector<Entry>& entries = registry();
    entries.erase(std::remove_if(entries.begin(), entries.end(), [](const Entry& e) { return e.document.expired(); }),
                  entries.end());
    for (const Entry& e : entries)
        if (e.input == input && e.name == name)
            if (std::shared_ptr<RstPDFDocument> d = e.document.lock()) return d;
    std::shared_ptr<RstPDFDocument> d(new RstPDFDocument(name));
    entries.push_back(Entry{input, name, d});
    return d;
}

RstPDFDocument::~RstPDFDocument() {
    if (g_held == this) forget();
}

void RstPDFDocument::forget() {
    (void)rst_pdf_reader_close();
    g_held = nullptr;
    g_suspended = false;
}

int RstPDFDocument::open() {
    if (g_held == this) {
        if (!g_suspended) return 0;
        g_suspended = false;
        if (rst_pdf_reader_resume() == 0) return 0;
        g_held = nullptr;  // the failed resume closed the parser
    }
    if (g_held) forget();
    int code = rst_pdf_reader_open(name_.c_str());
    if (code != 0) return code;
    code = rst_pdf_reader_info(&info_);
    if (code != 0) {
        (void)rst_pdf_reader_close();
        return code;
    }
    g_held = this;
    return 0;
}

int RstPDFDocument::page(int n, rst_pdf_record** chain) {
    int code = open();
    if (code != 0) return code;
    code = rst_pdf_reader_page(n, chain);
    // A page that failed leaves the parser failed: the document is read anew for the next.
    if (code != 0) forget();
    return code;
}

RstPDFDocument::Use::~Use() {
    if (--document_.uses_ > 0 || g_held != &document_ || g_suspended) return;
    (void)rst_pdf_reader_suspend();
    g_suspended = true;
}
