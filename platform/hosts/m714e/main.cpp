// The suite's main job on the simulated machine. Today it checks the platform layer the rest of
// the suite stands on and reports each step.
#include <windows.h>

#include <cstdio>
#include <string>

#include "win/plat.h"

int main() {
    std::printf("M714e suite: host root %s\n", plat::hostRoot().c_str());
    GUID g{};
    HRESULT hr = CLSIDFromString(u"{59BD95E4-3980-4EDA-A822-2843AC6A4E2A}", &g);
    WCHAR text[40];
    StringFromGUID2(g, text, 40);
    std::printf("  GUID round trip: %s (%s)\n", plat::toUtf8(text).c_str(), SUCCEEDED(hr) ? "ok" : "failed");
    return SUCCEEDED(hr) ? 0 : 1;
}
