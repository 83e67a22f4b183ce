// A language library for the tests: nothing but its LOCALE_TEXT resource (test_texts.rc).
