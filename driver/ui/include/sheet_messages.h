// The sheets' side of the conflict messages: the unit preferences of the sheet a window belongs
// to and the message box with the resource module's caption, given to the common library, which
// knows no sheet. The module puts them in place when it is loaded.
#pragma once

#include "conflict_messages.h"

// The sheets' presenter, for ConflictMessages_SetPresenter.
[[nodiscard]] const ConflictPresenter* SheetMessages_Presenter();

// The sheets' presenter in place for the object's life and the one before it back afterwards:
// a sheet opened outside the module (a test's) speaks as the module's do.
class SheetMessagesInPlace {
public:
    SheetMessagesInPlace() : previous_(ConflictMessages_GetPresenter()) {
        ConflictMessages_SetPresenter(SheetMessages_Presenter());
    }
    ~SheetMessagesInPlace() { ConflictMessages_SetPresenter(previous_); }
    SheetMessagesInPlace(const SheetMessagesInPlace&) = delete;
    SheetMessagesInPlace& operator=(const SheetMessagesInPlace&) = delete;

private:
    const ConflictPresenter* previous_;
};
