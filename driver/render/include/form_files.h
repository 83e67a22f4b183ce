// Form files: a form-creation job's page kept in the form folder, and the overlay that reads it
// back with a token scanner, rescales it to the job's resolution and defines it in the stream as
// the stream "MACRO" that every page executes. The form file is named by setting 1829, which
// any application's device mode can set: it is made, written and read only inside the form
// folder.
#pragma once

#include <windows.h>

#include "drvpdev.h"

// The resource module's form-file extension; at most three of its characters are used.
inline constexpr UINT kStrFormExtension = 451;
inline constexpr size_t kFormExtensionMax = 3;
// Paths of the form code hold 260 units, the terminator included.
inline constexpr size_t kFormPathUnits = 260;
inline constexpr DWORD kFormBufferSize = 4096;
// A comment longer than this is copied without being read.
inline constexpr DWORD kFormCommentMax = 32;

// --- names ---

// The form folder with its final backslash (the common documents folder and the resource
// module's folder names 9374 and 9377), in a new block (Mem_Free); null when it cannot be made.
WCHAR* FormFile_Folder();
// Where form `name` lives, in a new 260-unit block (Mem_Free), or null: a name without a path
// goes into the form folder (a relative path below it); a path (two backslashes in a row, or a
// drive before its first backslash) is taken only when it lies inside the form folder. UNC and
// device paths, ".." and "." parts, colons after the drive, reserved device names and results
// that do not fit are refused.
WCHAR* FormFile_ResolvePath(LPCWSTR name);
// `folder` (shortened) + `file` + "." + at most three characters of `extension` into `out`
// (kFormPathUnits); 0, or -1 when it does not fit.
[[nodiscard]] int FormFile_JoinName(LPCWSTR folder, LPCWSTR file, LPCWSTR extension, WCHAR* out);
// The form file of the job's setting 1829 with its extension, through GetShortPathNameW: the
// file must exist. A new block (Mem_Free), or null.
WCHAR* FormFile_Path(DrvPdev* pdev);
// The path a form creation writes: the setting's folder made if needed and shortened, then the
// name and extension. 0; -1 when the setting, its folder or the name is refused or cannot be
// made; -2 when the folder could not be made and the user was told.
[[nodiscard]] int FormFile_OutputPath(DrvPdev* pdev, WCHAR* out);
// Makes the writer write the form file (form creation): 0, or -1 when no form file can be made.
[[nodiscard]] int FormFile_SetOutput(DrvPdev* pdev);
[[nodiscard]] int Pdev_OpenSaveFile(DrvPdev* pdev);
// The three comments a form page carries: the resolution across and down it was made at and
// its colour mode (the low nibble of `colourMode`: 1 gives 1, 2 gives 2, anything else 0).
[[nodiscard]] int FormFile_WriteInfoComments(DrvPdev* pdev, BYTE colourMode);

// --- the scanner ---

struct FormFileReader {
    HANDLE file;
    BYTE buffers[2][kFormBufferSize + 1];
    DWORD fill[2];
    DWORD totalRead;     // bytes read from the file into the buffers
    DWORD current;       // the buffer `position` is in
    DWORD position;      // read position in the current buffer
    DWORD consumed;      // bytes consumed
    DWORD endOfFile;     // a buffer read came back short
    DWORD allConsumed;   // every byte of the file was consumed
    DWORD fileSize;      // the file's size when it was opened: every length is checked against it
    DWORD block[2];      // which 4096-byte block of the file each buffer holds (~0: none)
};

struct FormInfo {
    WORD formResoX, formResoY;  // from the file's comments; 0 when absent
    BYTE colourMode;
    WORD targetX, targetY;      // the job's resolution; 0 when only scanning
};

enum FormTokenKind : BYTE {
    kFormTokenHeaderLine,  // a stream header line, through its line feed
    kFormTokenOperator,
    kFormTokenValue,       // a scalar, pair or box
    kFormTokenArray,
    kFormTokenAttribute,   // an attribute identifier on its own
    kFormTokenData,        // an embedded data block
};

struct FormToken {
    BYTE tag;
    FormTokenKind kind;
    DWORD headerLength;  // the tag and its length or count fields
    DWORD dataLength;    // the bytes after the header (a value's or array's data, a block's bytes)
};

// Opens `path` for reading into a zeroed reader: 1, or 0 when it cannot be opened or sized.
[[nodiscard]] int Reader_Open(FormFileReader* reader, LPCWSTR path);
void Reader_Close(FormFileReader* reader);
// Copies the next `count` bytes out and consumes them: the count copied (less only at the end).
[[nodiscard]] DWORD Reader_Read(FormFileReader* reader, void* destination, DWORD count);
// Moves to the buffer that holds the next byte, filling it from the file when it does not:
// 1, or 0 at the end of the file.
[[nodiscard]] int Reader_Advance(FormFileReader* reader);
// Copies `count` bytes that lie `skip` bytes ahead without consuming them, from the buffers or
// from the file (whose position is restored): 1, or 0 when the file holds fewer.
[[nodiscard]] int Reader_Span(FormFileReader* reader, DWORD skip, DWORD count, BYTE* out);
// Consumes `count` bytes, writing them to the PDEV's stream when there is one: 0, or -1 when
// the file ends first or a write fails. Emit is for a token's few header bytes, CopyThrough for
// its data, in pieces of at most 4096.
[[nodiscard]] int Reader_Emit(DrvPdev* pdev, FormFileReader* reader, DWORD count);
[[nodiscard]] int Reader_CopyThrough(DrvPdev* pdev, FormFileReader* reader, DWORD count);
// Classifies the next token and checks that the file holds all of it (a value's attribute
// bytes included): 1, 0 at the end of the file, -1 malformed.
[[nodiscard]] int Reader_NextToken(FormFileReader* reader, FormToken* token);
// A value or array with its attribute: FALSE unless a one-byte attribute identifier follows;
// PageOrigin and PageScale are rescaled and the form's comments read into `info`.
[[nodiscard]] BOOL Reader_ValueWithAttribute(DrvPdev* pdev, FormFileReader* reader, const FormToken* token,
                                             FormInfo* info);
// Reads form file `path`; with a PDEV copies it into the stream, rescaled from the resolution
// its comments give to targetX, targetY. TRUE when the whole file was well formed; the bytes
// read, the colour mode and the two resolutions are reported either way (null pointers skip).
[[nodiscard]] BOOL FormFile_Scan(DrvPdev* pdev, LPCWSTR path, DWORD* size, BYTE* colourMode, WORD* resoX,
                                 WORD* resoY, WORD targetX, WORD targetY);

// --- the overlay on each page ---

// What a page's begin knows of the form: its size (0 when there is none to print) and colour.
struct FormOverlayPage {
    DWORD size;
    BYTE colourMode;
};
// With an overlay: scans the job's form file and, when `define` (side 0 of a job that is not a
// booklet, or a booklet whose form is not defined yet), defines it as the stream "MACRO":
// 0, or -1 when the stream could not be written whole. A missing, refused or malformed file
// leaves the page without the form.
[[nodiscard]] int FormOverlay_Prepare(DrvPdev* pdev, bool define, FormOverlayPage* page);
// PushGS, ExecStream "MACRO", PopGS when the form is there to print and the page is not one of
// the pipeline's own blank pages.
[[nodiscard]] int FormOverlay_Execute(DrvPdev* pdev, const FormOverlayPage* page);
