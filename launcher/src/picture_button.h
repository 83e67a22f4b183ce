// The launcher's picture button: an owner-drawn button that shows its idle picture until the
// pointer enters it, then the picture of its state (normal, pressed, focused, disabled) until the
// pointer leaves; a button with a program path hands files dropped on it to that program.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

// The four state pictures of a bitmap button and their drawing by the button's state. The class
// library here has no bitmap button, so the launcher carries this part of it.
class CStateBitmapButton : public CButton {
public:
    CStateBitmapButton() = default;
    ~CStateBitmapButton() override;

    // From the resource module; the normal picture must load, the others may be 0 or missing.
    BOOL LoadBitmaps(UINT normal, UINT pressed = 0, UINT focused = 0, UINT disabled = 0);
    // The button's window sized to its normal picture.
    void SizeToContent();
    // Draws the picture of the item's state: pressed while selected, focused while it has the
    // focus, disabled while disabled, else normal (a missing one falls back to normal).
    virtual void DrawItem(LPDRAWITEMSTRUCT item);

protected:
    HBITMAP m_normal = nullptr;
    HBITMAP m_pressed = nullptr;
    HBITMAP m_focused = nullptr;
    HBITMAP m_disabled = nullptr;
};

class CPictureButton : public CStateBitmapButton {
public:
    CPictureButton() = default;
    ~CPictureButton() override;

    // The idle picture: true when the bitmap loaded and went into the image list.
    BOOL LoadIdleBitmap(UINT id);
    void SetProgramPath(const CString& path) { m_programPath = path; }
    const CString& GetProgramPath() const { return m_programPath; }
    // 1 while the pointer is over the button.
    int IsHovering() const { return m_hover; }

    void DrawItem(LPDRAWITEMSTRUCT item) override;

protected:
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnDropFiles(HDROP drop);
    afx_msg LRESULT OnMouseLeave(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    int m_hover = 0;
    HBITMAP m_idle = nullptr;
    CImageList m_idleList;
    CString m_programPath;
};
