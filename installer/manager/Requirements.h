// Whether the running Windows and its web browser are ones the configuration allows for the
// wizard's path, and the question a user without administrator rights is asked.
#pragma once

#include <windows.h>

#include "PlaceholderValues.h"
#include "ZantoXmlParser.h"

// Where a path that the medium has no driver for sends the user when its configuration names no
// page: the product's web address, a Core element that replaces this default.
extern const WCHAR* const kDefaultProductWebAddress;

// The installed browser's version from the machine's values: major (3 characters) and minor (5);
// "0" each when there is none.
void GetInstalledBrowserVersion(WCHAR* major, WCHAR* minor);
// 1 to go on, 0 to stop the wizard's pass (every refusal has been shown).
int CheckSystemRequirements(const XmlDomNode* core, PlaceholderValues* placeholders);
// 1 for an administrator or a user who answers Yes, 0 for No.
int ConfirmRunWithoutAdministratorRights();
