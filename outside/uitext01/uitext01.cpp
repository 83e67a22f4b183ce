// The installer's language library: nothing but its resources (uitext01.rc); the installer
// programs load it and read its texts by number.
