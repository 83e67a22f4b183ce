// OutputStorage: the positioning defaults every output storage inherits. Unlike the input side
// they do not consult the result of the first step.
#include "OutputStorage.h"

int OutputStorage::seek(int position) {
    (void)rewind();
    return move(position);
}

int OutputStorage::seek_from_end(int offset) {
    (void)seek_end();
    return move(offset);
}
