// Test helper: bookport as its callers load it, its exports bound by name, and the containers a
// test makes, deleted before the library goes.
#pragma once

#include "bookport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "wtext.h"

class BookportLibrary {
protected:
    // Loads the library and binds the container's making and deleting.
    void loadBookport(LPCWSTR name = WTEXT("bookport.dll")) {
        module = LoadLibraryW(name);
        ASSERT_NE(module, nullptr);
        bind(create, "ABIFData_Create");
        bind(destroy, "ABIFData_Delete");
    }
    // Deletes the containers made, then lets the library go.
    void unloadBookport() {
        for (HABIFDATA h : books) destroy(h);
        books.clear();
        if (module) FreeLibrary(module);
        module = nullptr;
    }
    template <class F> void bind(F& f, const char* name) {
        f = reinterpret_cast<F>(GetProcAddress(module, name));
        ASSERT_NE(f, nullptr) << name;
    }
    // A new container, deleted by unloadBookport.
    HABIFDATA book() {
        books.push_back(create());
        return books.back();
    }

    HMODULE module = nullptr;
    HABIFDATA(WINAPI* create)() = nullptr;
    void(WINAPI* destroy)(HABIFDATA) = nullptr;
    std::vector<HABIFDATA> books;
};
