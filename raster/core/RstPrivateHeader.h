// RstPrivateHeader: base of the format-specific header records (BMP, TIFF, JPEG, PNG, GIF...).
#pragma once

class RstPrivateHeader {
public:
    virtual ~RstPrivateHeader() = default;
    // Deletes the record; owning pointers and the format probe free records this way.
    virtual void dispose() { delete this; }
    // The same for a record pointer that may be none.
    static void dispose(RstPrivateHeader* header) {
        if (header) header->dispose();
    }
};
