// The library's one session and the identity it announces.
#include "source_session.h"

#include "localisation.h"
#include "twainsource_ids.h"

namespace twainsource {

SourceSession& Session() {
    static SourceSession s;
    return s;
}

void SetUpSourceIdentity(SourceSession& s) {
    TW_IDENTITY& id = s.sourceIdentity;
    id = TW_IDENTITY{};
    id.Version.MajorNum = 1;
    id.Version.MinorNum = 0;
    id.Version.Language = 68;
    id.Version.Country = 81;
    id.ProtocolMajor = 1;
    id.ProtocolMinor = 8;
    id.SupportedGroups = DG_CONTROL | DG_IMAGE;
    LoadLocalizedString(s.instance, IDS_VERSION_INFO, id.Version.Info, sizeof id.Version.Info);
    LoadLocalizedString(s.instance, IDS_MANUFACTURER, id.Manufacturer, sizeof id.Manufacturer);
    LoadLocalizedString(s.instance, IDS_PRODUCT_FAMILY, id.ProductFamily, sizeof id.ProductFamily);
    LoadLocalizedString(s.instance, IDS_PRODUCT_NAME, id.ProductName, sizeof id.ProductName);
}

}  // namespace twainsource
