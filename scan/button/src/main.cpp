// scandock: started by the still-image service for a button event, or by a person or a setup
// to register it as the application for the device's events.
#include <windows.h>

#include "scandock_dialog.h"

int main(int argc, char** argv) { return scandock::ScanDockMain(GetModuleHandleW(nullptr), argc, argv); }
