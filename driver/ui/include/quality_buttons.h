// The quality page's buttons that open its colour dialogs on a copy of the page's settings: the
// colour settings (506), the colour balance (512) and the overlay dialog (507).
#pragma once

#include "ctl_walk.h"

extern const ButtonAction kColourSettingsAction;
extern const ButtonAction kColourBalanceAction;
extern const ButtonAction kOverlayDialogAction;
