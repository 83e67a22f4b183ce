// The page's held images: while the colour module corrects the page as a whole, colour images
// wait here with their rows, their image record and their clip, and leave in the order they were
// drawn before anything else is drawn over them and at the page's end. Also the job's image
// state that holds the list and the job's image compression mode.
#pragma once

#include <windows.h>
#include <winddi.h>

#include "clip.h"
#include "image_blocks.h"
#include "page_out.h"
#include "tempfile.h"

struct DrvPdev;

// A held image. The node owns its rows (a movable global block) and its clip's path records.
struct ImageNode {
    ImageNode* next;
    StoredClip clip;
    ImageRecord record;
    HGLOBAL data;   // the rows
    BYTE* locked;   // the rows while locked, else null
    ImageNode* previous;
};

inline constexpr DWORD kImageListUserBytes = 20;

// The list head; its first bytes belong to the colour processing.
struct ImageList {
    BYTE userArea[kImageListUserBytes];
    DWORD count;
    ImageNode* head;
    ImageNode* tail;
};

// The job's image state: the JPEG stage's file and, at its end, the compression mode
// (kImageJobNone, kImageJobJpeg or kImageJobLossless).
struct PageImageState {
    TempFile jpegFile;
    BYTE compression;
};

// The data form of a held record whose rows go out delta-row compressed (the lossless mode).
inline constexpr BYTE kImageDataLossless = 7;

// 0; -2 out of memory; -1 when the JPEG stage cannot be set up (both outs are then null).
// The compression mode is kImageJobNone for setting 0, kImageJobJpeg for 2, else lossless.
[[nodiscard]] int PageImages_Open(PageImageState** state, ImageList** list, DWORD compressionSetting,
                                  HMODULE resourceModule);
// Deletes the JPEG stage's file when it has one and frees the state and the list: 0, or -1 when
// either argument is null (nothing is freed then).
int PageImages_Close(PageImageState* state, ImageList* list);

// 0, -2 without memory, -1 for a null out.
[[nodiscard]] int ImageList_Create(ImageList** out);
// Clears the list and frees it; the pointer is cleared.
void ImageList_Destroy(ImageList** list);
// Removes and frees every node with its rows and clip records.
void ImageList_Clear(ImageList* list);
// A new, zeroed node at the tail, or null.
[[nodiscard]] ImageNode* ImageList_Append(ImageList* list);
// Removes the head or the tail (0), freeing its rows and its clip records as asked. Any other
// node is refused (-1) and stays where it is.
[[nodiscard]] int ImageList_Remove(ImageList* list, ImageNode* node, BOOL freeData, BOOL freeClipRecords);
inline constexpr int kFromTail = 0, kFromHead = 1;
// 0 with the head or the tail; 1 when empty (out null); -1 for bad arguments.
[[nodiscard]] int ImageList_First(ImageList* list, int which, ImageNode** out);
// 0 with the node after `node`; 1 at the end (out null); -1 for bad arguments.
[[nodiscard]] int ImageList_Next(ImageList* list, ImageNode* node, ImageNode** out);
// The colour processing's bytes of the list head, read and written whole: 0, or -1 for nulls.
[[nodiscard]] int ImageList_GetUserArea(const ImageList* list, BYTE out[kImageListUserBytes]);
[[nodiscard]] int ImageList_SetUserArea(ImageList* list, const BYTE in[kImageListUserBytes]);

// Copies of the node's stored clip and image record in and out: 0, or -1 for nulls. Setting a
// clip hands its path records to the node.
[[nodiscard]] int ImageNode_GetClip(const ImageNode* node, StoredClip* out);
[[nodiscard]] int ImageNode_SetClip(ImageNode* node, const StoredClip* clip);
[[nodiscard]] int ImageNode_GetRecord(const ImageNode* node, ImageRecord* out);
[[nodiscard]] int ImageNode_SetRecord(ImageNode* node, const ImageRecord* record);
// Locks the rows once (a second call gives the same pointer): 0, or -1 without rows or when the
// lock fails.
[[nodiscard]] int ImageNode_LockData(ImageNode* node, BYTE** pixels, HGLOBAL* handle);
// Takes rows the caller has locked: they are unlocked and the node keeps the handle. 0, or -1
// for a null node or handle.
[[nodiscard]] int ImageNode_AttachData(ImageNode* node, BYTE* locked, HGLOBAL handle);

// Holds an image: its clip copied, its record and its locked rows taken over (the caller's
// pointers are then cleared). 0; -2 when the node cannot be allocated; -1 otherwise (the rows
// stay the caller's).
[[nodiscard]] int ImageList_AddImage(ImageList* list, CLIPOBJ* clip, const RECTL* destination,
                                     const ImageRecord* record, BYTE** rows, HGLOBAL* handle);
