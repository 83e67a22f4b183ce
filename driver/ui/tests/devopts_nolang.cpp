// A driver module for the tests: nothing but its string table (devopts_nolang.rc), which names
// modeaccess and a resource module without the language string.
