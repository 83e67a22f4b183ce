// A resource-only module for the dialog picture command's test: nothing but dialog_fixture.rc.
