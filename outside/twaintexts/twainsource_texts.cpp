// A stand-in for the TWAIN source's language library: nothing but its LOCALE_TEXT resources
// (twainsource_texts.rc), one INI-form text of string ids per language.
