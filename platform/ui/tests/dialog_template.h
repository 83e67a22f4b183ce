// An extended dialog template built in memory, byte for byte as a resource holds it, for the
// dialog tests: the head, the font, then each item on a 4-byte boundary.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <winuser.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "plat_dialog.h"
#include "ui_fixture.h"

namespace uitest {

class DialogTemplate {
public:
    DialogTemplate(DWORD style, short cx, short cy, std::u16string title, WORD points = 8,
                   std::u16string face = u"MS Shell Dlg", DWORD exStyle = 0) {
        plat::ui::DialogTemplateExHead head{1, 0xFFFF, 0, exStyle, DWORD(style | DS_SETFONT), 0, 0, 0, cx, cy};
        put(&head, sizeof(head));
        word(0);  // no menu
        word(0);  // the dialog class
        text(title);
        word(points);
        word(FW_NORMAL_WEIGHT);
        byte(0);  // not italic
        byte(1);  // DEFAULT_CHARSET
        text(face);
    }

    // An item of a system class (by ordinal) or of a named class.
    DialogTemplate& item(WORD classOrdinal, std::u16string title, DWORD id, DWORD style, short x, short y, short cx,
                         short cy, DWORD exStyle = 0) {
        head(id, style, x, y, cx, cy, exStyle);
        word(0xFFFF);
        word(classOrdinal);
        text(title);
        word(0);  // no creation data
        return counted();
    }
    DialogTemplate& item(std::u16string className, std::u16string title, DWORD id, DWORD style, short x, short y,
                         short cx, short cy, std::vector<BYTE> creationData = {}) {
        head(id, style, x, y, cx, cy, 0);
        text(className);
        text(title);
        word(WORD(creationData.size()));
        if (!creationData.empty()) put(creationData.data(), creationData.size());
        return counted();
    }

    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(out_.data()); }
    size_t size() const { return out_.size(); }

private:
    static constexpr WORD FW_NORMAL_WEIGHT = 400;

    void head(DWORD id, DWORD style, short x, short y, short cx, short cy, DWORD exStyle) {
        out_.align();
        plat::ui::DialogItemExHead h{0, exStyle, DWORD(style | WS_CHILD), x, y, cx, cy, id};
        put(&h, sizeof(h));
    }
    DialogTemplate& counted() {
        WORD count;
        std::memcpy(&count, bytes() + offsetof(plat::ui::DialogTemplateExHead, cDlgItems), sizeof(count));
        ++count;
        std::memcpy(bytes() + offsetof(plat::ui::DialogTemplateExHead, cDlgItems), &count, sizeof(count));
        return *this;
    }
    BYTE* bytes() { return out_.data(); }
    void put(const void* p, size_t n) { out_.put(p, n); }
    void byte(BYTE b) { out_.byte(b); }
    void word(WORD w) { out_.word(w); }
    void text(const std::u16string& s) { out_.text(s); }

    // Only the byte buffer is shared with the layer; the layout above is the test's own.
    plat::ui::TemplateBytes out_;
};

// One case's dialog: made modeless from a template (kept for the case), destroyed after it with
// what is left in the thread's queue.
class DialogCase : public ::testing::Test {
protected:
    void openDialog(DialogTemplate t, DLGPROC proc, LPARAM init = 0) {
        tpl_ = std::make_unique<DialogTemplate>(std::move(t));
        dlg = CreateDialogIndirectParamW(testModule(), tpl_->get(), nullptr, proc, init);
        ASSERT_NE(dlg, nullptr);
    }
    void TearDown() override {
        if (IsWindow(dlg)) {
            EXPECT_TRUE(DestroyWindow(dlg));
        }
        (void)pump();  // what is left goes with the case
    }
    HWND item(int id) const { return GetDlgItem(dlg, id); }
    LRESULT send(int id, UINT msg, WPARAM w = 0, LPARAM l = 0) const { return SendDlgItemMessageW(dlg, id, msg, w, l); }

    std::unique_ptr<DialogTemplate> tpl_;
    HWND dlg = nullptr;
};

}  // namespace uitest
