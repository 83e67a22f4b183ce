// The PC-fax address book file (.qad): a header of the signature and the record end, then entry
// and group records of 16-bit words, every field followed by the field end, every record closed
// by the record end, until the file ends.
//
// A write goes first, whole, to a side copy beside the file (its name ending in '~'), which then
// takes its name by a rename; only then is the file itself rewritten under a range lock, and the
// side copy removed. The side copy is thus always the newest complete book while it exists: a
// reader takes it instead of the file, and the next writer's open puts it back into the file.
// A writer killed at any moment leaves the old or the new book readable; the file keeps its
// share mode throughout, so second writers meet the sharing violation and readers during the
// rewrite the lock violation.
#pragma once

#include "abif_data.h"

#include <afx.h>

#include <vector>

namespace abif {

class CGADFile : public CFile {
public:
    // The book in a file's bytes into its PC-fax categories, sorted afterwards; what was read
    // before a failure stays. 0, ABIF_E_FORMAT (headerGood false when the header is the fault)
    // or ABIF_E_LIMIT.
    [[nodiscard]] static DWORD ParseBook(const std::vector<BYTE>& bytes, CAbifData& book, bool* headerGood = nullptr);
    // The file's bytes for the book's PC-fax categories, in record order.
    static std::vector<BYTE> BookBytes(const CAbifData& book);

    // The whole content in one read, so that a writer's range lock meets it whole or not at all.
    std::vector<BYTE> ReadAll();
    // Opens in the write mode (others may read, not write), putting back a side copy a killed
    // writer left. FALSE with the error in e.
    BOOL OpenForWrite(LPCWSTR path, CFileException& e);
    // Makes the open file hold the book's PC-fax categories, by way of the side copy.
    void WriteBook(const CAbifData& book);

private:
    void rewrite(const std::vector<BYTE>& bytes);
};

// Called while a rewrite holds the file's range lock, before it truncates; null but in tests that
// hold a writer there.
extern void (*gadRewriteHook)();

class CGADUtil {
public:
    // Empties the book and fills its PC-fax categories from the file. 0, ABIF_E_FORMAT,
    // ABIF_E_LIMIT or the Windows error of the failing file operation (the book untouched when
    // the file does not open).
    [[nodiscard]] static DWORD Read(LPCWSTR path, CAbifData& book);
    // 0 or the Windows error.
    [[nodiscard]] static DWORD Write(LPCWSTR path, const CAbifData& book);
    // Writes edited unless the file changed since base was read from it (flags 0x20: ask, 0x40:
    // refuse); result then holds the file's new content. A missing or empty file is an empty
    // book; a file that is there but does not read is left alone with its read error.
    [[nodiscard]] static DWORD Update(LPCWSTR path, const CAbifData& base, const CAbifData& edited, CAbifData& result,
                                      DWORD flags);
    // Appends the additions' entries and groups with new Ids, the groups' members following
    // their entries. ABIF_E_DUPLICATE for an entry already there by name and number;
    // ABIF_E_FORMAT, file untouched, when the file is there but does not read whole.
    [[nodiscard]] static DWORD Add(LPCWSTR path, const CAbifData& additions);
    // The file held open in the write mode; null when it does not open.
    static CGADFile* Lock(LPCWSTR path);
    static void Unlock(CGADFile* lock);
};

}  // namespace abif
