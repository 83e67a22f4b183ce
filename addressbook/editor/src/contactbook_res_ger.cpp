// The address book program's German resource library: nothing but contactbook_ger.rc.
