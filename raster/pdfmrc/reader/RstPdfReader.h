// The PDF parser's four entry operations: one process-wide instance that reads a PDF file made
// of placed images into the document's information and, page by page, into a chain of records
// in the IMT layout. Callers hold the PDF reader lock from open to close; every entry returns 0
// or one of the parser's codes (PdfFailure.h), with its cause for rst_pdf_reader_reason, and
// never throws.
#pragma once

#include <cstdint>

// The document's information: the eight texts, in this order, are Title, Author, Subject,
// Keywords, Creator, Producer, CreationDate and ModDate, each the entry's bytes followed by two
// zero bytes (so that UTF-16 text ends with a wide zero), or null when absent. Valid until close.
struct rst_pdf_doc_info {
    int page_count;
    int version;  // major * 10 + minor
    const char* text[8];
    int text_length[8];  // bytes before the two appended zeros
};

enum rst_pdf_text : int {
    RST_PDF_TITLE,
    RST_PDF_AUTHOR,
    RST_PDF_SUBJECT,
    RST_PDF_KEYWORDS,
    RST_PDF_CREATOR,
    RST_PDF_PRODUCER,
    RST_PDF_CREATION_DATE,
    RST_PDF_MOD_DATE,
};

// One record of a page's chain: the page header (8 words, the eighth the page's Rotate or -1),
// object records (24 words: the IMS record and the IMT placement) and the terminator (2 words).
struct rst_pdf_record {
    rst_pdf_record* next;
    uint32_t count;
    uint32_t words[24];
};

// -1 when the file cannot be opened; 13 when the arena cannot be had.
[[nodiscard]] int rst_pdf_reader_open(const char* path);
[[nodiscard]] int rst_pdf_reader_info(rst_pdf_doc_info* info);
// Page n from 1; the chain stays valid until the next page call or close.
[[nodiscard]] int rst_pdf_reader_page(int n, rst_pdf_record** chain);
[[nodiscard]] int rst_pdf_reader_close();
// Between two uses of a document that was read: suspend closes the file and keeps what was read
// of it (the cross-reference, the index of its pages, the information), so that resume opens the
// same file again and its pages can be read at once, without the document read anew. Suspend
// outside the read state closes as close does. Resume gives 0 in the read state again, or, when
// nothing is suspended, the file cannot be opened again (-1) or it changed since it was read
// (its size or its last write), a code after which the parser is closed and the document is
// read anew from open.
[[nodiscard]] int rst_pdf_reader_suspend();
[[nodiscard]] int rst_pdf_reader_resume();
// Why the last entry returned a code other than 0, as a person reads it: where the parser was
// and what it found ("page 12: image /Im3: /DeviceCMYK images are not read"); empty after an
// entry that returned 0. Valid until the next entry.
const char* rst_pdf_reader_reason();
