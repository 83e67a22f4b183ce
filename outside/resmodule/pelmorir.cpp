// The driver's resource module: nothing but its string table (pelmorir.rc); the driver modules
// load it as a data file.
