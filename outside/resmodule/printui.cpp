// A stand-in for the system's printer user-interface module: nothing but its string table
// (printui.rc), which the driver reads the sheets' title from.
