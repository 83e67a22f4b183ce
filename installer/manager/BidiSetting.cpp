// The bidirectional-communication choice in a queue's device settings.
#include "BidiSetting.h"

#include "AttributeBytes.h"
#include "AttributeBytesIndexedList.h"
#include "AttributeBytesNameSpaces.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"
#include "ByteBuffer.h"
#include "PersistentAttributes.h"
#include "Printer.h"
#include "ZantoException.h"

namespace {

const WCHAR kSettingsValue[] = WTEXT("ZtoDeviceSettings");
constexpr DWORD kBidiFeature = 256;

bool ApplyBidiSetting(Printer& printer, int value) {
    ByteBuffer stored;
    if (!printer.GetPrinterDataW(kSettingsValue, stored)) return false;
    try {
        PersistentAttributes store(stored, true, nullptr);
        const AttributeBytesRawList raw = store.GetAttributeBytesListForNameSpace(PersistentAttributes::skoDataModelDocPropNameSpace);
        AttributeBytesIndexedList indexed;
        indexed.ImportFromOtherList(raw);
        if (AttributeBytes* feature = indexed.GetAttributeBytesPtr(AttributeBytesFeatureId(kBidiFeature)))
            feature->SetAttributeBytesValue(AttributeBytesOptionValue(AttributeBytesValueId(BidiOptionValue(value)), true));
        AttributeBytesRawList back;
        back.ImportFromOtherList(indexed);
        AttributeBytesNameSpaces spaces;
        spaces.SetNameSpaceAttributes(PersistentAttributes::skoDataModelDocPropNameSpace, back);
        store.SetAttributeBytesNameSpaces(spaces);
        const ByteBuffer state = store.GetPersistentAttributesState();
        (void)printer.SetPrinterDataW(kSettingsValue, REG_BINARY, state.data(), DWORD(state.size()));
        return true;
    } catch (const ZantoException&) {
        return false;
    }
}

}  // namespace

DWORD BidiOptionValue(int value) { return value == 0 ? 7750 : value == 2 ? 7751 : 7752; }

bool ApplyBidiSettingToQueue(const WCHAR* queue, int value) {
    try {
        Printer printer(queue, true);
        return ApplyBidiSetting(printer, value);
    } catch (const ZantoException&) {
        return false;
    }
}
