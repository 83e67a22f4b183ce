// A resource-only module for the menu and image tests: nothing but resource_module.rc.
