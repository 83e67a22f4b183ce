// The PageMaker PPD copy: after a queue is added, the PPD files the Core document lists are
// copied into every PPD folder of PageMaker's that the document's registry places name.
#pragma once

#include <windows.h>

class XmlDomNode;
struct PlaceholderValues;

// Copies each listed PPD file (placeholders substituted; it must lie below the medium's root or
// source folder) by its file name into each named folder, never over an existing file; every
// failure is passed over. Nothing happens without a first PageMakerPPDFile.
void CopyPageMakerPpdFiles(const XmlDomNode* coreRoot, PlaceholderValues* options);
