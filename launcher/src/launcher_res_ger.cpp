// The launcher's German resource library: nothing but launcher_ger.rc.
