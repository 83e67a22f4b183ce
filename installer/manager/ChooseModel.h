// The model choice (template 141): the Model document's models listed, one row for each model
// element in order, for an address or share the searches could not identify.
#pragma once

#include <windows.h>

#include "UIRoutines.h"
#include "ZantoXmlParser.h"

constexpr UINT kChooseModelTemplate = 141;
constexpr int kChooseModelList = 1074;
constexpr int kChooseModelText = 1083;
constexpr int kChooseModelBanner = 1217;

class _CChooseModel : public _IBASEWindow {
public:
    _CChooseModel(const XmlDomNode* model, bool share) : m_model(model), m_share(share) {}

    INT_PTR HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void SetTexts() override;

private:
    void fill();

    const XmlDomNode* m_model;
    bool m_share;
    HWND m_list = nullptr;
};

// The row chosen (the ordinal of its model element), or -1 for Cancel.
int ChooseModel(HWND owner, const XmlDomNode* model, bool share);
