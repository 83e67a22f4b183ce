// scandock's string table on its own (scandock_strings.rc), for the tests to load as the program.
