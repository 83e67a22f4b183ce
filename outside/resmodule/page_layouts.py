#!/usr/bin/python3
"""The property pages of the M714e's printing preferences and printer properties, the pages of
other descriptions and the dialogs the pages open, laid out as a person expects a printer driver's
pages: the controls grouped by purpose in group boxes, each
list, field and combo box under its label, each picture beside the setting it shows, in English
and German.

    page_layouts.py OUT.rc

writes the pages' templates, one block a language, into OUT.rc. A label is a static text of the
id 0x4000 more than its control's (the driver hides and greys it with its control) unless the
page gives it an id of its own; the group boxes and other plain texts have the id -1.
"""
import sys

LABEL_OF = 0x4000
MARGIN, COLUMN_GAP, GROUP_GAP = 7, 6, 4
GROUP_TOP, GROUP_BOTTOM, GROUP_SIDE = 11, 6, 6
LABEL_HEIGHT, COMBO_HEIGHT, EDIT_HEIGHT, CHECK_HEIGHT, BUTTON_HEIGHT = 8, 14, 12, 10, 14
PICTURE = (34, 26)
ROW_GAP = 4

LANGUAGES = [("LANG_ENGLISH, SUBLANG_ENGLISH_US", 0), ("LANG_GERMAN, SUBLANG_GERMAN", 1)]


class Combo:
    def __init__(self, ident, label, picture=None, owner=False, label_id=None, drop=80):
        self.ident, self.label, self.picture, self.owner, self.label_id, self.drop = \
            ident, label, picture, owner, label_id, drop


class Edit:
    def __init__(self, ident, label, width=None, spin=None, after=(), label_id=None, password=False):
        self.ident, self.label, self.width, self.spin, self.after, self.label_id, self.password = \
            ident, label, width, spin, after, label_id, password


class List:
    def __init__(self, ident, label, height, owner=False, tabs=False, label_id=None):
        self.ident, self.label, self.height, self.owner, self.tabs, self.label_id = \
            ident, label, height, owner, tabs, label_id


class Check:
    def __init__(self, ident, text):
        self.ident, self.text = ident, text


class Buttons:
    def __init__(self, *buttons):
        self.buttons = buttons  # (id, (english, german))


class Text:
    def __init__(self, ident, text=("", ""), lines=1):
        self.ident, self.text, self.lines = ident, text, lines


class Pictures:
    def __init__(self, *ids, size=(40, 30)):
        self.ids, self.size = ids, size


class Icon:
    def __init__(self, ident):
        self.ident = ident


class Radios:
    def __init__(self, *buttons):
        self.buttons = buttons  # (id, (english, german)), side by side, the first starting the group


class Slider:
    def __init__(self, ident):
        self.ident = ident


class Icons:
    def __init__(self, *ids):
        self.ids = ids


class Group:
    def __init__(self, caption, *rows):
        self.caption, self.rows = caption, rows


class Page:
    # A page of a sheet, or with `buttons` ((id, text, default)) a dialog of its own, whose
    # buttons close it from its bottom right.
    def __init__(self, ident, caption, columns, column_width=124, buttons=()):
        self.ident, self.caption, self.columns, self.column_width, self.buttons = \
            ident, caption, columns, column_width, buttons


def quoted(text):
    return '"' + text.replace('"', '""') + '"'


def button_width(text):
    return max(50, 4 * len(text.replace("&", "")) + 12)


def lay_group(group, x, y, width, lang, out):
    """The group's controls from y down; the y below the group."""
    inner_x, inner_w = x + GROUP_SIDE, width - 2 * GROUP_SIDE
    at = y + GROUP_TOP
    for row in group.rows:
        if isinstance(row, (Combo, Edit, List)):
            label_id = row.label_id if row.label_id is not None else LABEL_OF + row.ident
            top = at + LABEL_HEIGHT + 1
            room = inner_w
            picture = getattr(row, "picture", None)
            if picture is not None:
                room -= PICTURE[0] + 2
            out.append("    LTEXT %s, %d, %d, %d, %d, %d" % (quoted(row.label[lang]), label_id, inner_x, at, room,
                                                              LABEL_HEIGHT))
            if picture is not None:
                out.append("    LTEXT \"\", %d, %d, %d, %d, %d" % (picture, inner_x + room + 2, at, PICTURE[0],
                                                                  PICTURE[1]))
            if isinstance(row, Combo):
                style = "CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP"
                if row.owner:
                    style = "CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP"
                out.append("    COMBOBOX %d, %d, %d, %d, %d, %s" % (row.ident, inner_x, top, room, row.drop, style))
                bottom = top + COMBO_HEIGHT
            elif isinstance(row, Edit):
                w = row.width or room
                style = "ES_AUTOHSCROLL | WS_TABSTOP" + (" | ES_PASSWORD" if row.password else "")
                out.append("    EDITTEXT %d, %d, %d, %d, %d, %s" % (row.ident, inner_x, top, w, EDIT_HEIGHT, style))
                cx = inner_x + w
                if row.spin is not None:
                    out.append("    CONTROL \"\", %d, \"msctls_updown32\", 0x0020, %d, %d, 10, %d" % (
                        row.spin, cx, top, EDIT_HEIGHT))
                    cx += 10
                for ident, text, tw in row.after:
                    out.append("    LTEXT %s, %d, %d, %d, %d, %d" % (quoted(text[lang]), ident, cx + 3, top + 2, tw,
                                                                      LABEL_HEIGHT))
                    cx += 3 + tw
                bottom = top + EDIT_HEIGHT
            else:
                style = "LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP"
                if row.owner:
                    style = "LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | " + style
                if row.tabs:
                    style = "LBS_USETABSTOPS | " + style
                out.append("    LISTBOX %d, %d, %d, %d, %d, %s" % (row.ident, inner_x, top, room, row.height, style))
                bottom = top + row.height
            if picture is not None:
                bottom = max(bottom, at + PICTURE[1])
            at = bottom + ROW_GAP
        elif isinstance(row, Check):
            out.append("    AUTOCHECKBOX %s, %d, %d, %d, %d, %d, WS_TABSTOP" % (quoted(row.text[lang]), row.ident,
                                                                             inner_x, at, inner_w, CHECK_HEIGHT))
            at += CHECK_HEIGHT + ROW_GAP - 1
        elif isinstance(row, Buttons):
            cx = inner_x
            for ident, text in row.buttons:
                w = button_width(text[lang])
                if cx > inner_x and cx + w > inner_x + inner_w:
                    cx, at = inner_x, at + BUTTON_HEIGHT + ROW_GAP - 1
                out.append("    PUSHBUTTON %s, %d, %d, %d, %d, %d" % (quoted(text[lang]), ident, cx, at, w,
                                                                      BUTTON_HEIGHT))
                cx += w + 4
            at += BUTTON_HEIGHT + ROW_GAP - 1
        elif isinstance(row, Text):
            height = row.lines * LABEL_HEIGHT + 2
            out.append("    LTEXT %s, %d, %d, %d, %d, %d" % (quoted(row.text[lang]), row.ident, inner_x, at, inner_w,
                                                              height))
            at += height + ROW_GAP - 1
        elif isinstance(row, Pictures):
            w, h = row.size
            gap = (inner_w - w * len(row.ids)) // max(1, len(row.ids) - 1) if len(row.ids) > 1 else 0
            for n, ident in enumerate(row.ids):
                out.append("    LTEXT \"\", %d, %d, %d, %d, %d" % (ident, inner_x + n * (w + gap), at, w, h))
            at += h + ROW_GAP
        elif isinstance(row, Radios):
            w = inner_w // len(row.buttons)
            for n, (ident, text) in enumerate(row.buttons):
                style = ", WS_GROUP | WS_TABSTOP" if n == 0 else ""
                out.append("    AUTORADIOBUTTON %s, %d, %d, %d, %d, %d%s" % (quoted(text[lang]), ident, inner_x + n * w, at,
                                                                          w - 2, CHECK_HEIGHT, style))
            at += CHECK_HEIGHT + ROW_GAP - 1
        elif isinstance(row, Slider):
            out.append("    CONTROL \"\", %d, \"msctls_trackbar32\", WS_TABSTOP, %d, %d, %d, 12" % (row.ident, inner_x, at,
                                                                                            inner_w))
            at += 12 + ROW_GAP
        elif isinstance(row, Icons):
            for n, ident in enumerate(row.ids):
                out.append("    CONTROL \"\", %d, \"Static\", SS_ICON, %d, %d, 20, 20" % (ident, inner_x + n * 26, at))
            at += 20 + ROW_GAP
        elif isinstance(row, Icon):
            out.append("    CONTROL \"\", %d, \"Static\", SS_ICON, %d, %d, 16, 16" % (row.ident, inner_x + inner_w - 16,
                                                                                    at))
            at += 16 + ROW_GAP
        else:
            raise TypeError(row)
    bottom = at + GROUP_BOTTOM - ROW_GAP
    out.insert(0, "    GROUPBOX %s, -1, %d, %d, %d, %d" % (quoted(group.caption[lang]), x, y, width, bottom - y))
    return bottom


def lay_page(page, lang):
    body, heights = [], []
    for n, column in enumerate(page.columns):
        x = MARGIN + n * (page.column_width + COLUMN_GAP)
        y = MARGIN
        for group in column:
            lines = []
            y = lay_group(group, x, y, page.column_width, lang, lines) + GROUP_GAP
            body += lines
        heights.append(y - GROUP_GAP)
    width = 2 * MARGIN + len(page.columns) * page.column_width + (len(page.columns) - 1) * COLUMN_GAP
    height = max(heights) + MARGIN
    style = "DS_SETFONT | WS_CHILD | WS_CAPTION"
    if page.buttons:
        x = width - MARGIN
        for ident, text, default in reversed(page.buttons):
            w = button_width(text[lang])
            x -= w
            body.append("    %s %s, %d, %d, %d, %d, %d, WS_TABSTOP" % ("DEFPUSHBUTTON" if default else "PUSHBUTTON",
                                                                     quoted(text[lang]), ident, x, height, w,
                                                                     BUTTON_HEIGHT))
            x -= 4
        height += BUTTON_HEIGHT + MARGIN
        style = "DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU"
    return ["%d DIALOGEX 0, 0, %d, %d" % (page.ident, width, height),
            "STYLE " + style,
            "CAPTION %s" % quoted(page.caption[lang]),
            'FONT 8, "MS Shell Dlg"',
            "BEGIN"] + body + ["END", ""]


def T(english, german):
    return (english, german)


SETTINGS = T("Settings...", "Einstellungen...")

PAGES = [
    # The first page of the printing preferences: the favourites, the job, the paper and the
    # printing of the sheet, and the fax.
    Page(580, T("Basic", "Allgemein"), [
        [Group(T("Favourites", "Favoriten"),
               Combo(1013, T("Favourite:", "Favorit:"), picture=3837, owner=True),
               Text(3854, lines=3),
               Buttons((1355, T("Save...", "Speichern...")), (1356, T("Edit...", "Bearbeiten...")))),
         Group(T("Job", "Auftrag"),
               Combo(1699, T("Job type:", "Auftragsart:"), picture=3836),
               Buttons((3833, T("Job Settings...", "Auftragsdaten...")), (3831, T("Status...", "Status..."))),
               Edit(1011, T("Copies:", "Exemplare:"), width=30, spin=1029),
               Check(1031, T("Collate", "Sortieren")),
               Check(1032, T("Skip blank pages", "Leere Seiten auslassen"))),
         Group(T("Preview", "Vorschau"), Pictures(3852, 1187, 3856, size=(36, 28)))],
        [Group(T("Paper", "Papier"),
               Combo(1006, T("Paper size:", "Papierformat:")),
               Buttons((1816, T("Custom Sizes...", "Eigene Formate..."))),
               Combo(1016, T("Paper source:", "Papierquelle:")),
               Combo(3464, T("Media type:", "Medientyp:")),
               Combo(3462, T("Manual feed edge:", "Einzugskante (manuell):"), picture=3465),
               Combo(3492, T("Manual feed media:", "Medium (manuell):")),
               Buttons((1004, T("Slip Sheets...", "Zwischenblätter..."))))],
        [Group(T("Printing", "Druck"),
               Combo(1012, T("2-sided printing:", "Beidseitiger Druck:"), picture=3838),
               Combo(1615, T("Colour mode:", "Farbmodus:"), picture=3849),
               Combo(1018, T("Staple:", "Heften:"), picture=3850),
               Buttons((1001, T("Stamp...", "Stempel...")))),
         Group(T("Fax", "Fax"),
               Combo(6012, T("Fax resolution:", "Faxauflösung:")),
               Text(6017),
               Combo(6014, T("Fax header:", "Faxkopfzeile:")),
               Check(6016, T("Cover sheet", "Deckblatt")),
               Buttons((6010, T("Address Book...", "Adressbuch..."))))],
    ], column_width=130),
    # The page layout: orientation, pages per sheet and the output size.
    Page(566, T("Layout", "Layout"), [
        [Group(T("Orientation", "Ausrichtung"),
               Combo(1355, T("Orientation:", "Ausrichtung:"), picture=1186)),
         Group(T("Pages per sheet", "Seiten pro Blatt"),
               Combo(1351, T("Pages per sheet:", "Seiten pro Blatt:")),
               Combo(1107, T("Page order:", "Seitenreihenfolge:")),
               Check(3834, T("Page borders", "Seitenränder drucken")),
               Buttons((1352, T("Adjust...", "Anpassen..."))))],
        [Group(T("Size", "Größe"),
               Combo(1008, T("Output size:", "Ausgabeformat:")),
               Check(1184, T("Zoom", "Zoomen")),
               Edit(1010, T("Zoom (%):", "Zoom (%):"), width=30, after=((1177, T("", ""), 30), (1185, T("", ""), 30))),
               Buttons((1354, T("Poster and Booklet...", "Poster und Broschüre..."))))],
    ], column_width=150),
    # The quality page: the colour and the print quality.
    Page(2231, T("Quality", "Qualität"), [
        [Group(T("Colour", "Farbe"),
               Combo(1079, T("Colour mode:", "Farbmodus:"), picture=2232),
               Combo(1093, T("Colour matching:", "Farbabgleich:"), picture=2234),
               Combo(1225, T("Colour enhancement:", "Farboptimierung:"), picture=2236),
               Check(1353, T("Print colour as grey", "Farbe als Graustufen drucken")),
               Buttons((1087, T("Colour Settings...", "Farbeinstellungen...")),
                       (1091, T("Colour Balance...", "Farbbalance..."))))],
        [Group(T("Print quality", "Druckqualität"),
               Combo(1080, T("Print quality:", "Druckqualität:"), picture=2233),
               Combo(1224, T("Screen:", "Raster:"), picture=2235),
               Buttons((1088, T("Overlay...", "Überlagerung...")), (1090, T("Defaults", "Standard"))))],
    ], column_width=150),
    # The output page: the printer's own output settings, the job hold and the further settings.
    Page(504, T("Output", "Ausgabe"), [
        [Group(T("Output", "Ausgabe"),
               Check(3290, T("Skip blank backs", "Leere Rückseiten auslassen")),
               Check(1044, T("Toner save", "Toner sparen")),
               Combo(3295, T("Separator page:", "Trennseite:"), label_id=3291),
               Combo(3297, T("Job log:", "Auftragsprotokoll:"), label_id=3296)),
         Group(T("Hold", "Zurückhalten"),
               Check(3292, T("Hold with a password", "Mit Kennwort zurückhalten")),
               Edit(3294, T("Password:", "Kennwort:"), label_id=3293))],
        [Group(T("Further settings", "Weitere Einstellungen"),
               List(3300, T("Settings:", "Einstellungen:"), 64),
               Combo(3303, T("Value:", "Wert:"), label_id=3304),
               Text(3310, lines=2),
               Text(3302, T("The device keeps this setting itself.", "Das Gerät verwaltet diese Einstellung."),
                    lines=2),
               Text(3309, T("Changes here apply to every job.", "Änderungen gelten für jeden Auftrag."), lines=2),
               Edit(1010, T("Scale:", "Skalierung:"), width=30, spin=1760, after=((1185, T("%", "%"), 10),),
                    label_id=3305),
               Buttons((3311, T("Check", "Prüfen")), (3312, T("Skip Check", "Nicht prüfen")),
                       (1090, T("Defaults", "Standard"))))],
    ], column_width=150),
    # The printer's setup page: the job owner and the administrator's settings.
    Page(501, T("Setup", "Einrichtung"), [
        [Group(T("Job owner", "Auftragseigentümer"),
               Check(3484, T("Ask for the job owner", "Eigentümer beim Druck abfragen")),
               Combo(3474, T("Identify the owner by:", "Eigentümer bestimmen nach:")),
               Combo(1061, T("Owner name:", "Eigentümername:")),
               Edit(1343, T("Name:", "Name:"), label_id=1299),
               Edit(1347, T("PIN:", "PIN:"), label_id=1300, password=True),
               Buttons((1064, T("Owner...", "Eigentümer...")), (1065, T("Account...", "Konto...")),
                       (1090, T("Defaults", "Standard"))))],
        [Group(T("Administration", "Verwaltung"),
               Combo(1063, T("Lock print items:", "Druckelemente sperren:")),
               Check(3470, T("Count colour pages", "Farbseiten zählen")),
               Combo(3483, T("Application colour escape:", "Farbabfrage der Anwendungen:")),
               Check(3480, T("User forms in the paper list", "Benutzerformulare in der Papierliste")),
               Check(3481, T("Custom sizes for every user", "Eigene Formate für alle Benutzer")))],
    ], column_width=150),
    # The printer's device settings: its installable options, its trays and its address.
    Page(503, T("Device Settings", "Geräteeinstellungen"), [
        [Group(T("Installable options", "Installierbare Optionen"),
               List(1046, T("Option:", "Option:"), 64, tabs=True, label_id=1310),
               Combo(3742, T("Setting:", "Einstellung:")),
               Icon(1189)),
         Group(T("Printer", "Drucker"),
               Edit(1750, T("Printer address:", "Druckeradresse:")),
               Buttons((1749, T("Get from Printer", "Vom Drucker abrufen"))),
               Text(1738),
               Check(1753, T("Link the status monitor", "Statusmonitor verbinden")),
               Text(1013))],
        [Group(T("Paper trays", "Papierfächer"),
               List(1739, T("Tray:", "Fach:"), 50, owner=True),
               Combo(1743, T("Paper:", "Papier:")),
               Combo(1744, T("Orientation:", "Ausrichtung:")),
               Combo(1741, T("Media:", "Medium:")),
               Edit(1752, T("Media name:", "Medienname:"), label_id=1748))],
    ], column_width=150),
]


OK_CANCEL = ((1092, T("OK", "OK"), True), (2, T("Cancel", "Abbrechen"), False))
BINDING = ((1763, T("Left", "Links")), (1769, T("Centre", "Mitte")), (1764, T("Right", "Rechts")))

# The pages of other descriptions than the M714e's, and the dialogs the pages open, laid out in the
# same way: each keeps every control its page's item table names.
VARIANTS = [
    # The first page of a description whose job language is of kind 2: its paper settings in the
    # details dialog its summary names.
    Page(518, T("Layout", "Layout"), [
        [Group(T("Favourites", "Favoriten"),
               Combo(1013, T("Favourite:", "Favorit:"), picture=3837, owner=True),
               Buttons((1355, T("Save...", "Speichern...")), (1356, T("Edit...", "Bearbeiten...")))),
         Group(T("Job", "Auftrag"),
               Combo(1699, T("Job type:", "Auftragsart:"), picture=3836),
               Buttons((3833, T("Job Settings...", "Auftragsdaten...")), (3831, T("Status...", "Status..."))),
               Edit(1011, T("Copies:", "Exemplare:"), width=30, spin=1029),
               Check(1031, T("Collate", "Sortieren"))),
         Group(T("Paper", "Papier"),
               Text(3854, lines=3),
               Buttons((3855, T("Paper Details...", "Papierdetails..."))))],
        [Group(T("Printing", "Druck"),
               Combo(1012, T("2-sided printing:", "Beidseitiger Druck:"), picture=3838),
               Combo(1615, T("Colour mode:", "Farbmodus:"), picture=3849),
               Combo(1214, T("Output:", "Ausgabe:")),
               Combo(1015, T("Print mode:", "Druckmodus:"))),
         Group(T("Finishing", "Endverarbeitung"),
               Combo(1018, T("Staple:", "Heften:"), picture=3850),
               Combo(1019, T("Punch:", "Lochen:"), picture=3851),
               Radios(*BINDING),
               Buttons((1003, T("Booklet...", "Broschüre...")))),
         Group(T("Preview", "Vorschau"), Pictures(3852, 1187, 3856, size=(36, 28)))],
    ], column_width=150),
    # Its variant with the finishing in a details dialog of its own.
    Page(3856, T("Layout", "Layout"), [
        [Group(T("Favourites", "Favoriten"),
               Combo(1013, T("Favourite:", "Favorit:"), picture=3837, owner=True),
               Buttons((1355, T("Save...", "Speichern...")), (1356, T("Edit...", "Bearbeiten...")))),
         Group(T("Job", "Auftrag"),
               Combo(1699, T("Job type:", "Auftragsart:"), picture=3836),
               Buttons((3833, T("Job Settings...", "Auftragsdaten...")), (3831, T("Status...", "Status..."))),
               Edit(1011, T("Copies:", "Exemplare:"), width=30, spin=1029)),
         Group(T("Paper", "Papier"),
               Text(3854, lines=3),
               Buttons((3855, T("Paper Details...", "Papierdetails..."))))],
        [Group(T("Printing", "Druck"),
               Combo(1012, T("2-sided printing:", "Beidseitiger Druck:"), picture=3838),
               Combo(1615, T("Colour mode:", "Farbmodus:"), picture=3849),
               Combo(1214, T("Output:", "Ausgabe:")),
               Combo(1015, T("Print mode:", "Druckmodus:"))),
         Group(T("Finishing", "Endverarbeitung"),
               Text(3858, lines=3),
               Buttons((3859, T("Finishing Details...", "Endverarbeitungsdetails...")))),
         Group(T("Preview", "Vorschau"), Pictures(3852, 1187, 3856, size=(36, 28)))],
    ], column_width=150),
    # The quality page of a device without colour settings of its own dialog: the print quality and
    # the brightness and contrast of each colour.
    Page(2561, T("Quality", "Qualität"), [
        [Group(T("Print quality", "Druckqualität"),
               Combo(1080, T("Print quality:", "Druckqualität:"), picture=2233),
               Buttons((1090, T("Defaults", "Standard")))),
         Group(T("Preview", "Vorschau"), Pictures(1100, 1110, size=(40, 30)), Text(1282, lines=3))],
        [Group(T("Colour adjustment", "Farbanpassung"),
               Radios((1311, T("Automatic", "Automatisch")), (1317, T("Manual", "Manuell"))),
               List(1098, T("Colour:", "Farbe:"), 30),
               Edit(1094, T("Brightness:", "Helligkeit:"), width=30, spin=3563,
                    after=((1147, T("", ""), 40), (1146, T("", ""), 40))),
               Slider(1097),
               Edit(1103, T("Contrast:", "Kontrast:"), width=30, spin=3562,
                    after=((1151, T("", ""), 40), (1150, T("", ""), 40))),
               Slider(1104))],
    ], column_width=150),
    # The setup page with the secure settings.
    Page(3580, T("Setup", "Einrichtung"), [
        [Group(T("Job owner", "Auftragseigentümer"),
               Check(3484, T("Ask for the job owner", "Eigentümer beim Druck abfragen")),
               Check(3479, T("Use the job account tool", "Kontenwerkzeug verwenden")),
               Combo(3474, T("Identify the owner by:", "Eigentümer bestimmen nach:")),
               Buttons((3581, T("Secure Settings...", "Sicherheit...")), (1064, T("Owner...", "Eigentümer...")),
                       (1065, T("Account...", "Konto...")), (1090, T("Defaults", "Standard"))))],
        [Group(T("Administration", "Verwaltung"),
               Combo(1063, T("Lock print items:", "Druckelemente sperren:")),
               Check(3470, T("Count colour pages", "Farbseiten zählen")),
               Combo(3483, T("Application colour escape:", "Farbabfrage der Anwendungen:")),
               Check(3480, T("User forms in the paper list", "Benutzerformulare in der Papierliste")),
               Check(3481, T("Custom sizes for every user", "Eigene Formate für alle Benutzer")))],
    ], column_width=150),
    # The zoom: where the page goes on the paper and its width and height in per cent.
    Page(2590, T("Zoom", "Zoom"), [
        [Group(T("Placement", "Platzierung"),
               Combo(1006, T("Place on the paper:", "Platzierung auf dem Papier:")),
               Check(1201, T("Fit to paper", "An Papier anpassen")),
               Pictures(1199, 1205, size=(40, 30)))],
        [Group(T("Size", "Größe"),
               Edit(1204, T("Width (%):", "Breite (%):"), width=30, spin=1029,
                    after=((1208, T("", ""), 40), (1202, T("", ""), 40))),
               Edit(1010, T("Height (%):", "Höhe (%):"), width=30, spin=1206,
                    after=((1209, T("", ""), 40), (1203, T("", ""), 40))),
               Text(1756), Text(1757), Text(1758))],
    ], column_width=150),
    # The finishing page: poster, offset, staples and their place, folding, the gap and the margin.
    Page(529, T("Finishing", "Endverarbeitung"), [
        [Group(T("Output", "Ausgabe"),
               Combo(1476, T("Poster:", "Poster:")),
               Text(1519),
               Check(1477, T("Offset", "Versetzt ablegen"))),
         Group(T("Staples", "Heftklammern"),
               Radios((1513, T("None", "Keine")), (1514, T("One", "Eine")), (1515, T("Two", "Zwei"))),
               Radios((1496, T("Left", "Links")), (1497, T("Right", "Rechts"))),
               Radios((1507, T("Top", "Oben")), (1517, T("Middle", "Mitte")), (1518, T("Bottom", "Unten"))),
               Text(1520), Text(1498), Text(1504)),
         Group(T("Preview", "Vorschau"), Pictures(1534, 1531, 1508, size=(36, 28)))],
        [Group(T("Folding", "Falzen"),
               Check(1521, T("Fold", "Falzen")),
               Text(2980), Text(2989), Text(1777), Text(1765),
               Combo(2987, T("Fold kind:", "Falzart:"))),
         Group(T("Gap and margin", "Abstand und Rand"),
               Check(1505, T("Gap", "Abstand")),
               Edit(1501, T("Gap width:", "Abstandsbreite:"), width=30, spin=1502, after=((1503, T("", ""), 40),)),
               Check(1506, T("Margin", "Rand")),
               Edit(1509, T("Margin width:", "Randbreite:"), width=30, spin=1510,
                    after=((1511, T("", ""), 40), (1533, T("", ""), 40)))),
         Group(T("Binding", "Bindung"),
               Combo(2982, T("Binding edge:", "Bindungskante:")),
               Text(3838),
               Combo(2984, T("Sheet order:", "Blattreihenfolge:")),
               Combo(2986, T("Cover:", "Umschlag:")),
               Text(1751), Text(1752), Text(1753))],
    ], column_width=150),
    # The booklet layout: its paper, orientation and the paper's direction, its binding and place.
    Page(532, T("Layout", "Layout"), [
        [Group(T("Booklet paper", "Broschürenpapier"),
               Combo(1529, T("Paper size:", "Papierformat:")),
               Combo(1007, T("Orientation:", "Ausrichtung:")),
               Text(1524, lines=2)),
         Group(T("Cover paper", "Deckblattpapier"),
               Text(1530),
               Combo(1009, T("Cover orientation:", "Ausrichtung des Deckblatts:")))],
        [Group(T("Booklet", "Broschüre"),
               Check(1531, T("Rotate", "Drehen")),
               Combo(1779, T("Binding edge:", "Bindungskante:")),
               Combo(1532, T("Booklet kind:", "Broschürenart:")),
               Radios((1780, T("Left", "Links")), (1782, T("Centre", "Mitte")), (1781, T("Right", "Rechts"))),
               Check(1533, T("Mirror", "Spiegeln"))),
         Group(T("Preview", "Vorschau"), Pictures(1527, size=(40, 30)))],
    ], column_width=150),
    # The edges: the edge to print on, inside or outside, and the two lengths.
    Page(2770, T("Edges", "Kanten"), [
        [Group(T("Edge", "Kante"),
               Combo(1648, T("Edge:", "Kante:")),
               Icons(1645, 1646),
               Text(1651), Text(1653),
               Radios((2787, T("Inside", "Innen")), (2786, T("Outside", "Außen"))),
               Text(2782), Text(2785), Text(2781), Text(2784))],
        [Group(T("Lengths", "Längen"),
               Text(2771), Text(2772), Text(2773),
               Edit(2774, T("First length:", "Erste Länge:"), width=30, spin=2775, after=((2776, T("", ""), 60),)),
               Text(2777),
               Edit(2778, T("Second length:", "Zweite Länge:"), width=30, spin=2779, after=((2780, T("", ""), 60),)))],
    ], column_width=150),
    # The details dialogs of the first page: the paper and the finishing.
    Page(3731, T("Paper Details", "Papierdetails"), [
        [Group(T("Paper", "Papier"),
               Combo(1006, T("Paper size:", "Papierformat:")),
               Combo(1016, T("Paper source:", "Papierquelle:")),
               Buttons((2832, T("Media...", "Medium...")), (1008, T("Manual Feed...", "Manueller Einzug...")),
                       (1816, T("Custom Sizes...", "Eigene Formate...")))),
         Group(T("More", "Weiteres"),
               Buttons((1004, T("Slip Sheets...", "Zwischenblätter...")), (1001, T("Stamp...", "Stempel..."))))],
    ], column_width=240, buttons=OK_CANCEL),
    Page(3771, T("Finishing Details", "Endverarbeitungsdetails"), [
        [Group(T("Staple and punch", "Heften und Lochen"),
               Combo(1018, T("Staple:", "Heften:"), picture=3850),
               Check(1031, T("Collate", "Sortieren")),
               Combo(1019, T("Punch:", "Lochen:"), picture=3851),
               Radios(*BINDING),
               Buttons((1003, T("Booklet...", "Broschüre..."))))],
        [Group(T("Further finishing", "Weitere Endverarbeitung"),
               Combo(1020, T("Finishing:", "Endverarbeitung:"), picture=3772),
               Radios((1765, T("Top", "Oben")), (1766, T("Bottom", "Unten"))),
               Radios((1767, T("Left", "Links")), (1768, T("Right", "Rechts"))))],
    ], column_width=150, buttons=OK_CANCEL),
    # The colour settings the quality page opens: automatic or by hand, and for each colour its
    # brightness, saturation and contrast.
    Page(506, T("Colour Settings", "Farbeinstellungen"), [
        [Group(T("Adjustment", "Anpassung"),
               Radios((1311, T("&Automatic", "&Automatisch")), (1317, T("&Manual", "&Manuell"))),
               List(1098, T("Colour:", "Farbe:"), 40)),
         Group(T("Preview", "Vorschau"), Pictures(1100, 1102, 1110, size=(40, 30)), Text(1282, lines=3))],
        [Group(T("Levels", "Stufen"),
               Edit(1094, T("Brightness:", "Helligkeit:"), width=30, spin=3531),
               Slider(1097),
               Edit(1099, T("Saturation:", "Sättigung:"), width=30, spin=3533),
               Slider(1101),
               Edit(1103, T("Contrast:", "Kontrast:"), width=30, spin=3532),
               Slider(1104))],
    ], column_width=150, buttons=OK_CANCEL),
    # The colour's tone or its profiles: none, the two tone parameters, or the two profile files.
    Page(507, T("Overlay", "Überlagerung"), [
        [Group(T("Tone", "Tonwert"),
               Radios((1190, T("None", "Keine")), (1191, T("Tone", "Tonwert")), (1192, T("Profiles", "Profile"))),
               Combo(1196, T("Tone curve:", "Tonkurve:")),
               Text(1193),
               Combo(1195, T("Tone level:", "Tonstufe:")),
               Text(1194))],
        [Group(T("Colour profiles", "Farbprofile"),
               Combo(1081, T("First profile:", "Erstes Profil:")),
               Buttons((1000, T("Browse...", "Durchsuchen..."))),
               Text(1076),
               Combo(1082, T("Second profile:", "Zweites Profil:")),
               Buttons((1001, T("Browse...", "Durchsuchen..."))),
               Text(1078),
               Buttons((1090, T("Defaults", "Standard"))))],
    ], column_width=150, buttons=OK_CANCEL),
]


def main(out):
    lines = ["// Written by page_layouts.py: the M714e's property pages, in English and German.", ""]
    for language, n in LANGUAGES:
        for page in PAGES + VARIANTS:
            lines.append("LANGUAGE " + language)
            lines += lay_page(page, n)
    data = ("\n".join(lines) + "\n").encode("utf-8")
    try:
        with open(out, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    with open(out + ".part", "wb") as f:
        f.write(data)
    import os
    os.replace(out + ".part", out)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: page_layouts.py OUT.rc")
    main(sys.argv[1])
