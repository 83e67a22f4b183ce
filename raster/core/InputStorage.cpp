// InputStorage: the positioning defaults every input storage inherits.
#include "InputStorage.h"

int InputStorage::seek(int position) {
    if (!rewind()) return tell();
    return move(position);
}

int InputStorage::seek_from_end(int offset) {
    if (!seek_end()) return tell() - size();
    return move(offset);
}

bool InputStorage::eof() {
    int s = size();
    return s == 0 || s == tell();
}
