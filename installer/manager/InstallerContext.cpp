// The configuration load of the install program: the four documents, the settings they give,
// the default-printer decision, banners and icons, the install medium's root, the placeholder
// table, the language library and the administrator question.
#include "InstallerContext.h"

#include <winspool.h>
#include <winuser.h>

#include <algorithm>
#include <cwctype>

#include "FinishRecord.h"
#include "InstallPathRule.h"
#include "Requirements.h"
#include "ResourceLoader.h"
#include "ZantoException.h"

const WCHAR* const kCoreDocument = WTEXT("ZantoInstallerCore.xml");
const WCHAR* const kAdminDocument = WTEXT("ZantoInstallerAdmin.xml");
const WCHAR* const kModelDocument = WTEXT("ZantoInstallerModel.xml");
const WCHAR* const kFilesDocument = WTEXT("ZantoInstallerFiles.xml");

namespace {

InstallerSettings g_settings;

constexpr UINT kTextErrorCaption = 11024;
constexpr UINT kTextXmlLibraryMissing = 40951;
constexpr UINT kTextDocumentBroken = 40953;

const struct {
    const WCHAR* code;
    const WCHAR* folder;
} kLanguageFolders[] = {
    {WTEXT("ENU"), WTEXT("English")},  {WTEXT("PTB"), WTEXT("Portugues")}, {WTEXT("FRA"), WTEXT("Francais")},
    {WTEXT("ITA"), WTEXT("Italiano")}, {WTEXT("DEU"), WTEXT("Deutsch")},   {WTEXT("ESN"), WTEXT("Espanol")},
    {WTEXT("NLD"), WTEXT("Nederlands")}, {WTEXT("RUS"), WTEXT("Russian")}, {WTEXT("PLK"), WTEXT("Polish")},
    {WTEXT("JPN"), WTEXT("Japanese")}, {WTEXT("SVE"), WTEXT("Svenska")},   {WTEXT("KOR"), WTEXT("Korean")},
    {WTEXT("CHT"), WTEXT("ChineseT")}, {WTEXT("CHS"), WTEXT("ChineseS")},  {WTEXT("NOR"), WTEXT("Norsk")},
    {WTEXT("FIN"), WTEXT("Finnish")},  {WTEXT("CSY"), WTEXT("Czech")},     {WTEXT("HUN"), WTEXT("Hungarian")},
    {WTEXT("TRK"), WTEXT("Turkish")},
};

WString cut(const WString& text, size_t chars) { return text.size() < chars ? text : text.substr(0, chars - 1); }

std::unique_ptr<XmlDomNode> element(const std::unique_ptr<XmlDomNode>& root, const WCHAR* name, int index = 0) {
    if (!root || !*root) return nullptr;
    std::unique_ptr<XmlDomNode> found = root->FindNamedChildElementNodeRecursive(CXString(name), index);
    if (!found || !*found) return nullptr;
    return found;
}

// The element's number into `field`; an absent element leaves it.
bool number(const std::unique_ptr<XmlDomNode>& root, const WCHAR* name, int& field) {
    const std::unique_ptr<XmlDomNode> e = element(root, name);
    if (!e) return false;
    field = int(e->GetLongValue());
    return true;
}

WString textOf(const std::unique_ptr<XmlDomNode>& e) {
    const CXString value = e->GetTextValue();
    return WString(static_cast<const WCHAR*>(value), size_t(value.GetLength()));
}

bool exists(const WCHAR* file) { return GetFileAttributesW(file) != INVALID_FILE_ATTRIBUTES; }

WString loadText(UINT id) {
    const CXString text = TextResourceLoader::LoadStringW(id);
    return WString(static_cast<const WCHAR*>(text), size_t(text.GetLength()));
}

// A setting of two fields from one element: 1, 2 and 3 as the table says, anything else the rest.
void pair(const std::unique_ptr<XmlDomNode>& admin, const WCHAR* name, int& first, int& second, const int (&map)[4][2],
          const int (&otherwise)[2]) {
    int value = 0;
    if (!number(admin, name, value) || value < 1 || value > 3) {
        first = otherwise[0], second = otherwise[1];
        return;
    }
    first = map[value][0], second = map[value][1];
}

WString lower(WString text) {
    for (WCHAR& c : text) c = WCHAR(std::towlower(wint_t(c)));
    return text;
}

// SetPrinterAsDefault 0: 3 without a default printer, 4 when its driver is of a listed maker,
// else 1.
int defaultPrinterDecision(InstallerContext& record, InstallerSettings& s) {
    WCHAR name[260] = {};
    s.Misc->GetDefaultPrinterName(name, sizeof name);
    if (!name[0]) return 3;
    WCHAR driver[260] = {};
    s.Misc->GetPrinterDriverName(name, driver, sizeof driver);
    const std::unique_ptr<XmlDomNode> makers = element(record.CoreRoot, WTEXT("InstallRecordStatic"));
    if (!makers) return 1;
    const WString driverName = lower(driver);
    for (int i = 0;; ++i) {
        const std::unique_ptr<XmlDomNode> maker = element(makers, WTEXT("Manufacturer"), i);
        if (!maker) break;
        if (driverName.find(lower(cut(textOf(maker), 260))) != WString::npos) return 4;
    }
    return 1;
}

// A banner of the medium named by the Core document, else the program's bitmap resource.
HBITMAP banner(InstallerContext& record, InstallerSettings& s, const WCHAR* name, UINT resource) {
    HBITMAP bitmap = nullptr;
    if (const std::unique_ptr<XmlDomNode> e = element(record.CoreRoot, name)) {
        // The path stays on the medium: relative to the program folder, or below it.
        const WString given = cut(textOf(e), 260);
        WString folder = s.ProgramFolder;
        if (!folder.empty() && folder.back() == WCHAR('\\')) folder.pop_back();
        WCHAR accepted[MAX_PATH];
        const WCHAR* roots[] = {s.RootFolder.empty() ? nullptr : s.RootFolder.c_str(), nullptr};
        if (InstallPathRule::Accept(given.c_str(), folder.c_str(), roots, accepted, MAX_PATH))
            bitmap = s.Ui->LoadBitmapFile(nullptr, accepted);
    }
    if (!bitmap) bitmap = LoadBitmapW(s.Instance, MAKEINTRESOURCEW(resource));
    return bitmap;
}

void documentMessage(const InstallerContext& record, const WCHAR* file) {
    if (TryLoadTextLibrary(TextLibraryPathBesideProgram(record))) {
        const WString format = loadText(kTextDocumentBroken);
        WCHAR text[600];
        (void)_snwprintf(text, 600, format.c_str(), file);
        text[599] = 0;
        MessageBoxW(nullptr, text, loadText(kTextErrorCaption).c_str(), MB_OK | MB_ICONERROR);
        return;
    }
    const WString text = WTEXT("The installer could not parse the ") + WString(file) +
                         WTEXT(" file.\r\nPlease verify that this file exists under the installer32 and/or installer64 folder.");
    MessageBoxW(nullptr, text.c_str(), WTEXT("Error"), MB_OK | MB_ICONERROR);
}

// One document into its parser and root; false when it cannot be read or has no document element.
bool loadDocument(std::unique_ptr<MicrosoftXmlParser>& parser, std::unique_ptr<XmlDomNode>& root, const WCHAR* file) {
    try {
        if (!parser->parse(CXString(file))) return false;
        std::unique_ptr<XmlDomDocument> document = parser->getDocument();
        if (!document) return false;
        std::unique_ptr<XmlDomElement> top = document->getDocumentElement();
        if (!top || !*top) return false;
        root = top->getAsDomNode();
        return root && *root;
    } catch (const ZantoException&) {
        return false;
    }
}

}  // namespace

InstallerSettings& Installer() { return g_settings; }

void ResetInstallerSettings() {
    ReleaseProcessResources();
    g_settings = InstallerSettings();
}

InstallerContext::~InstallerContext() {
    delete ScanFinishOwner;
    ScanFinishOwner = nullptr;
    ScanFinishScreen = nullptr;
    Options.reset();
    FilesRoot.reset();
    ModelRoot.reset();
    AdminRoot.reset();
    CoreRoot.reset();
    FilesParser.reset();
    ModelParser.reset();
    AdminParser.reset();
    CoreParser.reset();
}

WString LanguageFolderForCode(const WCHAR* code) {
    for (const auto& l : kLanguageFolders)
        if (code && WStringView(code) == l.code) return l.folder;
    return WTEXT("English");
}

WString TextLibraryPathBesideProgram(const InstallerContext&) {
    WCHAR program[MAX_PATH] = {};
    (void)GetModuleFileNameW(nullptr, program, MAX_PATH);
    WString folder(program);
    folder = folder.substr(0, std::min(folder.size(), folder.rfind(WCHAR('\\'))));
    return cut(folder + WTEXT("\\LanguageFiles\\") + LanguageFolderForCode(g_settings.LanguageCode.c_str()) +
                   WTEXT("\\uitext01.dll"),
               260);
}

bool TryLoadTextLibrary(const WString& path) {
    if (TextResourceLoader::Initialize(CXString(path.c_str()), true)) return true;
    return TextResourceLoader::Initialize(true);
}

void ReleaseProcessResources() {
    InstallerSettings& s = g_settings;
    delete s.Misc;
    s.Misc = nullptr;
    delete s.Ui;
    s.Ui = nullptr;
    for (HBITMAP* b : {&s.BannerLarge, &s.BannerSmall}) {
        if (*b) DeleteObject(*b);
        *b = nullptr;
    }
}

bool LoadInstallerConfiguration(InstallerContext& record, HINSTANCE instance) {
    InstallerSettings& s = g_settings;
    // 1-2: the four documents, each through a parser of its own.
    try {
        record.CoreParser = std::make_unique<MicrosoftXmlParser>(CXString(WTEXT("Don't Know")), false);
        record.AdminParser = std::make_unique<MicrosoftXmlParser>(CXString(WTEXT("Don't Know")), false);
        record.ModelParser = std::make_unique<MicrosoftXmlParser>(CXString(WTEXT("Don't Know")), false);
        record.FilesParser = std::make_unique<MicrosoftXmlParser>(CXString(WTEXT("Don't Know")), false);
    } catch (const ZantoException&) {
        if (GetLastError() != ERROR_NO_TOKEN) return false;
        if (TryLoadTextLibrary(TextLibraryPathBesideProgram(record))) {
            MessageBoxW(nullptr, loadText(kTextXmlLibraryMissing).c_str(), loadText(kTextErrorCaption).c_str(),
                        MB_OK | MB_ICONERROR);
        } else {
            MessageBoxW(nullptr,
                        WTEXT("The Zanto Installer requires MSXML version 3 or later to run properly.\r\n"
                              "It comes with Internet Explorer 6.0 or later, or from the system's maker's download pages."),
                        WTEXT("Error"), MB_OK | MB_ICONERROR);
        }
        return false;
    }
    const struct {
        std::unique_ptr<MicrosoftXmlParser>& parser;
        std::unique_ptr<XmlDomNode>& root;
        const WCHAR* file;
    } documents[] = {{record.CoreParser, record.CoreRoot, kCoreDocument},
                     {record.AdminParser, record.AdminRoot, kAdminDocument},
                     {record.ModelParser, record.ModelRoot, kModelDocument},
                     {record.FilesParser, record.FilesRoot, kFilesDocument}};
    for (const auto& d : documents) {
        if (!loadDocument(d.parser, d.root, d.file)) {
            documentMessage(record, d.file);
            return false;
        }
    }
    // 3-4: the helpers and the machine.
    delete s.Misc;
    s.Misc = new _MISCRoutines();
    delete s.Ui;
    s.Ui = new _UIRoutines();
    s.Ui->SetInstance(instance ? instance : GetModuleHandleW(nullptr));
    s.Instance = instance;
    s.OsKind = s.Misc->GetOsKind();
    s.OsFlag = s.Misc->Is64BitWindows();
    s.IsServerOs = s.Misc->IsServerEdition(false);
    // 5: the Admin settings.
    const std::unique_ptr<XmlDomNode>& admin = record.AdminRoot;
    number(admin, WTEXT("ForcePrinterDetection"), s.ForcePrinterDetection);
    number(admin, WTEXT("ForceScannerDetection"), s.ForceScannerDetection);
    number(admin, WTEXT("PrintDriverToUse"), s.PrintDriverToUse);
    number(admin, WTEXT("ScanDriverToUse"), s.ScanDriverToUse);
    number(admin, WTEXT("SetPrinterAsDefault"), s.SetPrinterAsDefault);
    if (number(admin, WTEXT("SharePrinter"), s.SharePrinter) && s.SharePrinter == 0) s.SharePrinter = s.IsServerOs;
    static const int kForceIp[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    pair(admin, WTEXT("PrintForceIP"), s.ForceIPAddress, s.ShowForceIPOption, kForceIp, {0, 1});
    static const int kPortView[4][2] = {{1, 0}, {1, 1}, {0, 0}, {0, 1}};
    pair(admin, WTEXT("PrintPortValueView"), s.PrintPortViewSwitchable, s.PrintPortViewShowsValue, kPortView, {1, 0});
    pair(admin, WTEXT("ScanPortValueView"), s.ScanPortViewSwitchable, s.ScanPortViewShowsValue, kPortView, {1, 0});
    const bool download = exists(WTEXT("download.txt"));
    if (s.ForceWebDownload == 0) {
        if (download)
            s.ForceWebDownload = 1;
        else
            number(admin, WTEXT("ForceWebDownload"), s.ForceWebDownload);
    }
    if (s.InstallType == 0) number(admin, WTEXT("InstallType"), s.InstallType);
    number(admin, WTEXT("InstallAidhaven"), s.InstallAidhaven);
    int single = int(record.SingleInstance);
    if (number(admin, WTEXT("InstallerSingleInstance"), single)) record.SingleInstance = DWORD(single);
    // 6-7.
    if (const std::unique_ptr<XmlDomNode> e = element(record.FilesRoot, WTEXT("FetchAgentLumoraHDRootPath")))
        s.FetchAgentRootPath = textOf(e);
    if (download) s.InstallAidhaven = 0;
    // 8: the default printer.
    if (s.SetPrinterAsDefault == 0) s.SetPrinterAsDefault = defaultPrinterDecision(record, s);
    // 9: the user's language.
    WCHAR code[4] = {};
    s.Misc->GetLanguageCode(code, sizeof code);
    s.LanguageCode = code;
    // 11-12 (the root first: a banner may lie anywhere on the medium).
    s.SourceFolder = s.ProgramFolder;
    WString root = cut(s.ProgramFolder, 260);
    if (!root.empty() && root.back() == WCHAR('\\')) root.pop_back();
    int levels = 0;
    number(record.ModelRoot, WTEXT("DirectoryLevel"), levels);
    for (int i = 0; i < levels; ++i) {
        const size_t slash = root.rfind(WCHAR('\\'));
        root = slash == WString::npos ? WString() : root.substr(0, slash);
    }
    s.RootFolder = root;
    // 10: banners.
    s.BannerLarge = banner(record, s, WTEXT("BitmapBannerTopLarge"), 163);
    s.BannerSmall = banner(record, s, WTEXT("BitmapBannerTopSmall"), 164);
    HINSTANCE own = s.Instance;
    s.Ui->SetIcons(static_cast<HICON>(LoadImageW(own, MAKEINTRESOURCEW(139), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), 0)),
                   static_cast<HICON>(LoadImageW(own, MAKEINTRESOURCEW(139), IMAGE_ICON, 32, 32, 0)));
    const struct {
        HICON& field;
        UINT id;
    } icons[] = {{s.Icon168, 168}, {s.Icon166, 166}, {s.Icon170, 170}, {s.Icon167, 167}, {s.Icon171, 171}, {s.Icon172, 172}};
    for (const auto& i : icons) i.field = static_cast<HICON>(LoadImageW(own, MAKEINTRESOURCEW(i.id), IMAGE_ICON, 0, 0, LR_SHARED));
    // 13-15: the placeholder table and the language folder it names.
    record.Options = std::make_unique<PlaceholderValues>(record.ModelRoot.get());
    PlaceholderSources sources;
    sources.languageId = s.LanguageCode.c_str();
    sources.is64Bit = s.OsFlag != 0;
    sources.rootFolder = s.RootFolder.c_str();
    sources.misc = s.Misc;
    FillPlaceholderValues(*record.Options, sources);
    WCHAR folder[50] = {};
    SubstitutePlaceholders(*record.Options, WTEXT("!L10N128NAME!"), folder, sizeof folder);
    s.LanguageFolder = folder;
    number(record.ModelRoot, WTEXT("ProductType"), s.ProductType);
    if (s.ProductType < 1 || s.ProductType > 4) s.ProductType = 0;
    // 16: the language library of the medium, else one the search finds, else English.
    const WString library = cut(s.RootFolder + WTEXT("\\Windows Utilities\\LanguageFiles\\") + s.LanguageFolder + WTEXT("\\uitext01.dll"), 260);
    bool loaded = TextResourceLoader::Initialize(CXString(library.c_str()), true) || TextResourceLoader::Initialize(true);
    if (!loaded) {
        const WString english = cut(s.RootFolder + WTEXT("\\Windows Utilities\\LanguageFiles\\English\\uitext01.dll"), 260);
        loaded = TextResourceLoader::Initialize(CXString(english.c_str()), true);
        if (loaded) {
            s.LanguageCode = WTEXT("ENU");
            s.LanguageFolder = WTEXT("English");
        }
    }
    if (!loaded) {
        MessageBoxW(nullptr,
                    WTEXT("The installer was unable to locate and load the text resource dll in order to display the "
                          "installer strings.\r\nThe installer will now exit."),
                    WTEXT("Error"), MB_OK | MB_ICONERROR);
        return false;
    }
    // 17: a user without administrator rights is asked whether to go on.
    return ConfirmRunWithoutAdministratorRights() != 0;
}
