// The PDF parser's failures and their causes. One parser instance runs at a time (under the PDF
// reader lock), so the places and the last cause are the instance's own.
#include "PdfFailure.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace rst_pdf {

namespace {

constexpr int kPlaces = 6;
constexpr size_t kPlaceBytes = 64;
constexpr size_t kReasonBytes = 400;

// A place's text, or what it is made of until a failure names it.
enum class Kind : unsigned char { kText, kObject, kNumbered };
struct Place {
    char text[kPlaceBytes];
    Kind kind;  // kObject: "object <number> at <offset>"; kNumbered: "<label> <number>"
    int number;
    long offset;
    const char* label;
};
Place g_places[kPlaces];
int g_depth = 0;  // places entered, also those beyond kPlaces
char g_reason[kReasonBytes];

const char* meaning(int code) {
    switch (code) {
    case kSyntax: return "the data is not PDF syntax the reader takes";
    case kType: return "an entry has a type it cannot have there";
    case kValue: return "a value lies outside what it can be";
    case kOverflow: return "the operand stack overflows";
    case kUnderflow: return "an operator finds too few operands";
    case kLine: return "a line is too long";
    case kMissing: return "an entry or object it needs is missing";
    case kIO: return "the file cannot be read";
    case kMemory: return "the reader's 32 MiB of working memory are used up";
    case kInflate: return "a Flate stream is damaged";
    case kRotate: return "a rotation it cannot take";
    case kUnsupported: return "a feature the reader does not take";
    default: return "an unknown failure";
    }
}

[[noreturn]] void raise(int code, const char* why) {
    size_t n = 0;
    g_reason[0] = 0;
    for (int i = 0; i < g_depth && i < kPlaces; ++i) {
        Place& place = g_places[i];
        if (place.kind == Kind::kObject)
            std::snprintf(place.text, kPlaceBytes, "object %d at %ld", place.number, place.offset);
        else if (place.kind == Kind::kNumbered)
            std::snprintf(place.text, kPlaceBytes, "%s %d", place.label, place.number);
        place.kind = Kind::kText;
        const int made = std::snprintf(g_reason + n, kReasonBytes - n, "%s: ", place.text);
        if (made < 0 || size_t(made) >= kReasonBytes - n) break;
        n += size_t(made);
    }
    std::snprintf(g_reason + n, kReasonBytes - n, "%s", why && why[0] ? why : meaning(code));
    throw Failure{code};
}

}  // namespace

void fail(int code) { raise(code, nullptr); }

void fail_because(int code, const char* why, ...) {
    char text[kReasonBytes];
    va_list args;
    va_start(args, why);
    std::vsnprintf(text, sizeof text, why, args);
    va_end(args);
    raise(code, text);
}

Where::Where(const char* format, ...) {
    if (g_depth < kPlaces) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(g_places[g_depth].text, kPlaceBytes, format, args);
        va_end(args);
        g_places[g_depth].kind = Kind::kText;
    }
    ++g_depth;
}

Where::Where(int number, long offset) {
    if (g_depth < kPlaces) {
        Place& place = g_places[g_depth];
        place.kind = Kind::kObject;
        place.number = number;
        place.offset = offset;
    }
    ++g_depth;
}

Where::Where(const char* label, Numbered n) {
    if (g_depth < kPlaces) {
        Place& place = g_places[g_depth];
        place.kind = Kind::kNumbered;
        place.label = label;
        place.number = n.number;
    }
    ++g_depth;
}

Where::Where(const char* label, Named named) {
    if (g_depth < kPlaces) {
        // What snprintf would write: as much as the room holds, and the terminator.
        Place& place = g_places[g_depth];
        size_t n = std::min(std::strlen(label), kPlaceBytes - 1);
        std::memcpy(place.text, label, n);
        const std::string_view text = named.text;
        const size_t more = std::min(text.size(), kPlaceBytes - 1 - n);
        std::memcpy(place.text + n, text.data(), more);
        place.text[n + more] = 0;
        place.kind = Kind::kText;
    }
    ++g_depth;
}

Where::~Where() { --g_depth; }

const char* failure_reason() { return g_reason; }

void forget_failure() { g_reason[0] = 0; }

void note_reason(const char* why) { std::snprintf(g_reason, kReasonBytes, "%s", why ? why : ""); }

}  // namespace rst_pdf
