// The item record tables.
#include "dma_records.h"

namespace {

// check-driver-numbers: table begin (item record fields: function ID, offset, size)
constexpr DmaRecordRow kStamp[] = {
    {297, {}, 0, 66, 0},    {299, {}, 66, 130, 0}, {301, {}, 196, 4, 0},
    {300, {}, 200, 1, 0},   {1287, {}, 204, 4, 0}, {302, {}, 208, 1, 0},
    {303, {}, 210, 2, 0},   {1288, {}, 212, 4, 0}, {304, {}, 216, 92, 0},
    {0, {}, 0, 0, 0},
};
constexpr DmaRecordRow kFaxSender[] = {
    {1819, {}, 0, 82, 0},    {1820, {}, 82, 82, 0}, {1821, {}, 164, 418, 0},
    {1822, {}, 582, 62, 0},  {1823, {}, 644, 62, 0}, {0, {}, 0, 0, 0},
};
// The four margins with their places in a portrait record (landscape places them otherwise);
// the record's key (1824) is not a row.
constexpr DmaRecordRow kMargin[] = {
    {1827, {}, 4, 4, 0}, {1828, {}, 8, 4, 0}, {1826, {}, 16, 4, 0}, {1825, {}, 12, 4, 0},
    {0, {}, 0, 0, 0},
};
constexpr DmaRecordRow kFaxAddress[] = {
    {1794, {}, 0, 2, 0},     {1795, {}, 2, 258, 0},   {1796, {}, 260, 2, 0},
    {1797, {}, 262, 82, 0},  {1798, {}, 344, 166, 0}, {1810, {}, 510, 2, 0},
    {1811, {}, 512, 2, 0},   {1812, {}, 514, 2, 0},   {1813, {}, 516, 18, 0},
    {1814, {}, 534, 2, 0},   {1815, {}, 536, 2, 0},   {1816, {}, 538, 120, 0},
    {1817, {}, 658, 42, 0},  {1818, {}, 700, 42, 0},  {0, {}, 0, 0, 0},
};
// check-driver-numbers: table end

}  // namespace

const DmaRecordRow* DmaRecord_Table(int kind) {
    switch (kind) {
        case kDmaItemStamp: return kStamp;
        case kDmaItemFaxSender: return kFaxSender;
        case kDmaItemMargin: return kMargin;
        case kDmaItemFaxAddress: return kFaxAddress;
        default: return nullptr;
    }
}
