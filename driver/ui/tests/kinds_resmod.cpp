// A resource module for the item kinds' tests: the driver's texts and marks, and the templates of
// the sub-dialog and sub-sheet pages a button opens (kinds_resmod.rc).
