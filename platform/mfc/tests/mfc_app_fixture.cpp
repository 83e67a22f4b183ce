// mfc_app_fixture: the class library's fixture program (fixture_app.h), started through the
// library's WinMain; m714e-install stages it, m714e-ui drives it.
#include "fixture_app.h"

CFixtureApp theApp;
