// The position code tables.
#include "position_codes.h"

#include <iterator>

#include "setting_names.h"

namespace {

bool inGroup(WORD group, WORD cls) {
    if (group == kPosGroupA) return cls == 1 || cls == 4 || cls == 16;
    if (group == kPosGroupB) return cls == 2 || cls == 8 || cls == 32;
    return false;
}

constexpr PosRow kModes[4][4] = {
    {{1, kPosGroupA, 6}, {1, kPosGroupB, 5}, {2, kPosGroupA, 5}, {2, kPosGroupB, 6}},
    {{1, kPosGroupA, 8}, {1, kPosGroupB, 4}, {2, kPosGroupA, 4}, {2, kPosGroupB, 8}},
    {{1, kPosGroupA, 1}, {1, kPosGroupB, 3}, {2, kPosGroupA, 3}, {2, kPosGroupB, 1}},
    {{1, kPosGroupA, 2}, {1, kPosGroupB, 7}, {2, kPosGroupA, 7}, {2, kPosGroupB, 2}},
};

constexpr WORD kNone = 0xFFFF;
struct KeyRow {
    WORD key[2];      // for the staple and the punch setting
    SHORT agree;      // row when side and group agree (-1: a fixed row)
    SHORT disagree;
};
// The request codes are values of the two settings: numbers that happen to share function IDs.
// check-driver-numbers: table begin (position codes, not setting IDs)
constexpr KeyRow kKeys[12] = {
    {{0x000, 0x000}, 0, 0},    {{0x101, 0x101}, 1, 2},  {{0x202, 0x202}, 3, 4},  {{0x303, 0x303}, 4, 1},
    {{0x404, 0x404}, 2, 3},    {{0x103, kNone}, 6, 5},  {{0x104, kNone}, 5, 7},  {{0x204, kNone}, 7, 8},
    {{0x203, kNone}, 8, 6},    {{0x606, 0x606}, 9, 9},  {{0x707, kNone}, 10, 10}, {{0x808, kNone}, 11, 11},
};
// check-driver-numbers: table end
constexpr SHORT kCodes[12][2] = {{0, 0}, {3, 2}, {5, 3}, {7, 4}, {1, 1},    {4, -1},
                                 {2, -1}, {6, -1}, {8, -1}, {9, 5}, {10, -1}, {11, -1}};

}  // namespace

int PosTable_Match(int useFirst, const PosRow* rows, int count, const PositionRequest* request, SHORT* out) {
    if (!rows || !request || !out) return 1;
    int found = 1;
    for (int i = 0; i < count; ++i) {
        if (rows[i].group != kPosGroupA && rows[i].group != kPosGroupB) return 1;
        if (rows[i].side == request->side && inGroup(rows[i].group, request->cls)) {
            *out = rows[i].value;
            found = 0;
            if (useFirst) break;
        }
    }
    return found;
}

int PosTable_Build(const PositionRequest* request, SHORT* out) {
    if (!request || !out) return 1;
    if (request->code == 0) {
        *out = 0;
        return 0;
    }
    if (request->code > 4) return 1;
    return PosTable_Match(1, kModes[request->code - 1], 4, request, out);
}

int PosTable_BuildFor(WORD settingId, const PositionRequest* request, SHORT* out) {
    if (!request || !out) return 1;
    int column = settingId == kFidStaple ? 0 : (settingId == kFidPunch ? 1 : -1);
    if (column < 0) return 1;
    for (const KeyRow& k : kKeys) {
        if (k.key[column] != request->code) continue;
        int row = k.agree;
        if (k.agree != k.disagree) {
            bool a = inGroup(kPosGroupA, request->cls), b = inGroup(kPosGroupB, request->cls);
            if (!a && !b) return 1;
            bool agree = (request->side == 1 && a) || (request->side == 2 && b);
            row = agree ? k.agree : k.disagree;
        }
        *out = kCodes[row][column];
        return 0;
    }
    return 1;
}
