// What the file sources share: share-mode markers, stat results in Windows terms and the
// whole-or-nothing file copy.
#pragma once

#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <string>

#include "win/files.h"
#include "win/types.h"

namespace plat::files {

// The descriptor of an open file handle that may be read, or -1 with the last error set. It
// belongs to the handle.
int readableFd(HANDLE h);
// The descriptor of an open file handle that may be read and written, or -1 with the last error
// set. It belongs to the handle.
int readWritableFd(HANDLE h);
// The descriptor of any open file handle, or -1 with ERROR_INVALID_HANDLE. It belongs to the handle.
int fileFd(HANDLE h);

// Which kinds of access an open holds or denies, as share modes count them.
enum ShareKind : unsigned { kShareRead = 0, kShareWrite = 1, kShareDelete = 2 };

// Takes the share markers of an open with this access and share mode on fd (which must be
// readable) and checks them against every other open of the file in any process. False on a
// conflict, with the markers released again.
bool acquireShare(int fd, DWORD access, DWORD share);
// True when some open of the file at this path denies the given kind of access.
bool openDenies(const std::filesystem::path& path, ShareKind kind);

// Marker bytes far past any real data: the share markers (16 from the base) and the one that
// every open with FILE_FLAG_DELETE_ON_CLOSE read-locks.
inline constexpr off_t kMarkerBase = 0x7FFFFFFFFFFF0000LL;
inline constexpr off_t kDeleteOnCloseMarker = kMarkerBase + 16;
// Locks the marker on markerFd (readable, of the file at path with that dev/ino) and records
// the open for the sweep; the record's path, or empty when the marker or record cannot be made.
std::string noteDeleteOnClose(int markerFd, const std::filesystem::path& path, dev_t dev, ino_t ino);
// Removes the record of an open that is closing.
void forgetDeleteOnClose(const std::string& record);
// Once per process and host root: deletes the files of delete-on-close opens whose processes
// died with them open, and their records.
void sweepDeadDeleteOnClose();

struct Info {
    DWORD attributes = 0;
    uint64_t size = 0;
    FILETIME creation{}, access{}, write{};
    mode_t mode = 0;
    dev_t dev = 0;
    ino_t ino = 0;
};
// stat of a path (following links) or an fd in Windows terms; false with errno set.
bool queryPath(const std::filesystem::path& path, Info& out);
bool queryFd(int fd, Info& out);

inline bool isReadOnly(mode_t mode) { return S_ISREG(mode) && (mode & 0222) == 0; }

// Copies src to a temporary name beside dst and renames it into place, so dst is never seen
// half written. With noReplace an existing dst gives ERROR_FILE_EXISTS. Returns the Windows
// error, ERROR_SUCCESS on success. The copy is flushed; so is its folder's new name unless
// syncFolder is false (a caller placing several files in one folder flushes the folder once).
DWORD copyWhole(const std::filesystem::path& src, const std::filesystem::path& dst, bool noReplace, bool syncFolder = true);
// copyWhole of each pair, replacing, every copy flushed at once and then put in place, the
// folders left unsynced; the first error, its pair's index in *failed. Copies put in place
// before a failure stay.
DWORD copyWholeTogether(const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& copies,
                        size_t* failed);

}  // namespace plat::files
