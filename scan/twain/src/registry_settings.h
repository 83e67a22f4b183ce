// The source's settings for the current user in the registry: the format version with the two
// switches every version check reads, the scan dialog's last settings (DefaultScanMode) with the
// two switches read beside them, and ten favourites with their tone curves' points.
#pragma once

#include <windows.h>

#include <vector>

#include "scan_settings.h"

namespace twainsource {

constexpr DWORD kRegistryVersion = 9;
constexpr int kFavourites = 10;
constexpr DWORD kDefaultScanModeBytes = 64;
constexpr DWORD kFavouriteBytes = 376;
constexpr DWORD kFullPointsBytes = 4096;

// True when stored settings may be read: the key is there at version 9 (a missing key is made,
// an old one's favourites and settings deleted, and false returned).
bool CheckRegistryVersion();
// The dialog's last settings into `s` (initialised, taken over, range-checked); false leaves
// `s` untouched.
bool LoadDefaultScanMode(ScanSettings& s);
bool SaveDefaultScanMode(const ScanSettings& s);
// Favourite n (1 to 10): the fields a favourite carries, and the four curves from their points.
bool SaveFavourite(const ScanSettings& f, int n);
bool LoadFavourite(ScanSettings& f, int n);
bool FavouriteExists(int n);
// Removes favourite n, the later ones moving down one slot at a time, so that at any moment
// every favourite stays readable (at worst the last one twice).
bool DeleteFavourite(int n);

// The stored byte forms.
void PackDefaultScanMode(const ScanSettings& s, BYTE out[kDefaultScanModeBytes]);
// A stored DefaultScanMode into an initialised record, taken over and range-checked.
void UnpackDefaultScanMode(const BYTE in[kDefaultScanModeBytes], ScanSettings& s);
void PackFavourite(const ScanSettings& f, BYTE out[kFavouriteBytes]);
void UnpackFavourite(const BYTE in[kFavouriteBytes], ScanSettings& f);
// The points of the four curves in the compact form (empty when it would reach 4096 bytes), or
// the full form.
std::vector<BYTE> CompactPoints(const ScanSettings& f);
std::vector<BYTE> FullPoints(const ScanSettings& f);
// Stored points into the four curves: false when the form's length or counts do not fit.
bool ApplyPoints(const BYTE* data, DWORD length, bool compact, ScanSettings& f);

}  // namespace twainsource
