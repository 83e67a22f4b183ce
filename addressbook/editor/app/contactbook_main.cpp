// contactbook: the address book program, started through the class library's WinMain.
#include "contactbook_app.h"

CContactbookApp theApp;
