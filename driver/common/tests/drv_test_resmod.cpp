// A resource module for the helper tests: nothing but its string table (drv_test_resmod.rc).
