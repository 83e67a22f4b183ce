// launcher: the tray program that starts the address book program and the scan-button program,
// started through the class library's WinMain.
#include "launcher_app.h"

CLauncherApp theApp;
