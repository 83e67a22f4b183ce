// RstPDFDocument: the document the PDF readers of one input share. The parser reads a document
// once (its cross-reference, the index of its pages, its information) and keeps it while a
// reader of it lives (a probe's header chain, a page reader), its file closed between two uses,
// so that each further page costs only its own reading. The parser holds one document at a
// time: a reader of another file takes it over, and this one is read again at its next use.
// Used under the PDF reader lock only.
#pragma once

#include <memory>
#include <string>

#include "InputStorage.h"
#include "RstPdfReader.h"

class RstPDFDocument {
public:
    // The document its live readers share for this input (the same storage under the same
    // name), or a new one, not yet read. Throws std::bad_alloc.
    static std::shared_ptr<RstPDFDocument> of(InputStorage* input, const std::string& name);
    ~RstPDFDocument();
    RstPDFDocument(const RstPDFDocument&) = delete;
    RstPDFDocument& operator=(const RstPDFDocument&) = delete;

    // The parser holding this document read: 0, or the parser's code with its reason
    // (rst_pdf_reader_reason), the parser then closed.
    [[nodiscard]] int open();
    // Page n's record chain, valid until the use ends: 0, or the parser's code with its reason,
    // the parser then closed.
    [[nodiscard]] int page(int n, rst_pdf_record** chain);
    // Valid after open gave 0, while the parser holds this document.
    const rst_pdf_doc_info& info() const { return info_; }

    // One use of the document: the file stays open until the outermost use ends.
    class Use {
    public:
        explicit Use(RstPDFDocument& document) : document_(document) { ++document_.uses_; }
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        RstPDFDocument& document_;
    };

private:
    explicit RstPDFDocument(std::string name) : name_(std::move(name)) {}
    void forget();

    std::string name_;
    rst_pdf_doc_info info_{};
    int uses_ = 0;
};
