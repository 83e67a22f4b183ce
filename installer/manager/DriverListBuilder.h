// The driver list of one page description language from the Model document: a record for every
// supported model, SysObjectID and driver of that language, each with the driver's target
// environments and the folder the engine fetched the driver files into.
#pragma once

#include "DriverLists.h"
#include "ZantoXmlParser.h"

struct PrinterInstallEngine;

// The model document and the two driver folders the builder reads.
void BuildDriverListFromModelXml(const XmlDomNode* modelRoot, const WCHAR* driver32Folder, const WCHAR* driver64Folder,
                                 CDriverList* list, const WCHAR* pdl);
void BuildDriverListFromModelXml(PrinterInstallEngine* engine, CDriverList* list, const WCHAR* pdl);
