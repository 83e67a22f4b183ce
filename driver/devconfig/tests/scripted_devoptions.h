// A devoptions module whose answers a test scripts, loaded by devconfig under the name the test
// gives: the results of its calls, what it was asked, and whether IPX is offered. Built twice,
// once without PSWIsSupportedOID.
#pragma once

#include <windows.h>

struct ScriptedDevoptions {
    LONG result = 0;               // of every status-returning call
    SHORT supported = 1;           // PSWIsSupportedOID's answer
    SHORT transports = 1;          // bit 0 TCP/IP, bit 1 IPX
    LONG integer = 0;              // what the integer getter writes on success
    char lastName[64] = {};        // the option name last asked for
    LONG handles = 0;              // handles made and not released
    volatile LONG holdInitDevice = 0;  // while set, PSWInitDevice does not return
    volatile LONG insideInitDevice = 0;
    char lastAddress[64] = {};     // of the last PSWInitDevice
    LONG lastProtocol = 0;
    char lastCommand[64] = {};     // the last PSWCommandString's command and text
    char lastCommandText[64] = {};
    char found[4][40] = {};        // what a search finds, in order
    LONG foundCount = 0;
    char unanswered[40] = {};      // an address whose PSWInitDevice fails
};

extern "C" {
// The module's script, changed in place by the test.
typedef ScriptedDevoptions* (*ScriptedDevoptionsFn)();
}
inline constexpr char kScriptedDevoptionsScript[] = "scripted_devoptions_script";
