// The extra descriptors the page item tables name for rows of their own: the owner-drawn tray
// lists, the numbers list and the pair dialog's edits.
#pragma once

#include "ctl_edit.h"
#include "ctl_list.h"
#include "ctl_scroll.h"
#include "ctl_walk.h"
#include "number_list.h"

extern const ListDescriptor kTrayListDescriptor;
// A list of its setting's values, as the description names them: also every generated combo
// row of a setting that names no descriptor of its own.
extern const ListDescriptor kValueListDescriptor;
// The step of an up-down by one a click, in its setting's own unit (the copies').
extern const SpinDesc kPlainSpin;
// A field of a percentage in whole numbers (the layout page's zoom).
extern const EditItemExtra kPercentEditExtra;
extern const EditItemExtra kNumberListExtra;
extern const EditItemExtra kPairEditExtra;
// The OK and Cancel of a dialog of its own whose handlers check first (the pair dialog, the
// favourites dialogs): the shared buttons' actions once those checks let them.
extern const ButtonAction kOwnDialogOk;
extern const ButtonAction kOwnDialogCancel;
// The Defaults button of a page whose own handler runs around the action (its follow-up rules,
// the margin and output pages' stores).
extern const ButtonAction kPageDefaultsAction;
// The first page's favourites buttons: the add dialog (929) and the edit dialog (930).
extern const ButtonAction kFavoriteAddAction;
extern const ButtonAction kFavoriteEditAction;
// The user-defined paper sizes dialog (514) of the first page's paper group.
extern const ButtonAction kUserPaperSizesAction;
