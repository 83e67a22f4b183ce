// A string module for the reader tests: nothing but its string table (ddd_strings.rc).
