/*
 * Hosts the window in which the user puts the input files into the order a conversion reads them.
 * The main window fills it from a bar-separated list through LoadList, shows it modally and, on
 * OK, reads the rows back with GetList. While it is open, the up/down control, the keys and the
 * add button only rearrange, rename, remove or append rows. The row texts are the only state, and
 * nothing is kept between showings.
 */
#include "app/Sort.h"

// Set by the constructor and cleared by the destructor. The main window refuses to open the order
// window while this is null.
TSortForm* SortForm = nullptr;

namespace {

// Strips every leading and trailing character at or below the space, so control characters go as
// well as blanks. For example, "  a.vob\t" gives "a.vob", and a name made only of blanks gives an
// empty string.
XString TrimmedName(const XString& name) {
    uint32_t first = 0;
    uint32_t end = name.length();
    while (first < end && name[first] <= u' ')
        ++first;
    // The end > first test stops the second loop at the first kept character once the first loop
    // has consumed everything.
    while (end > first && name[end - 1] <= u' ')
        --end;
    return name.Substr(first, end - first);
}

}  // namespace

// Members are built in their declaration order, which puts each panel before the controls placed
// on it, so every child receives a parent that already exists.
TSortForm::TSortForm()
    : Panel2(this),
      OKButton(&Panel2),
      CancelButton(&Panel2),
      Panel3(this),
      Panel1(&Panel3),
      ListView(&Panel3),
      UpDown(&Panel1),
      AddButton(&Panel1),
      OpenDialog(this) {
    SortForm = this;
    SetPosition(vcl::TPosition::MainFormCenter);
    SetFont(u"Tahoma", 8);
    SetClientSize(510, 306);
    Panel2.SetBounds(0, 265, 510, 41);
    Panel2.SetAlign(vcl::TAlign::Bottom);
    OKButton.SetBounds(103, 6, 138, 25);
    CancelButton.SetBounds(247, 6, 130, 25);
    Panel3.SetBounds(0, 0, 510, 265);
    Panel3.SetAlign(vcl::TAlign::Client);
    Panel1.SetBounds(471, 0, 39, 265);
    Panel1.SetAlign(vcl::TAlign::Right);
    ListView.SetBounds(0, 0, 471, 265);
    ListView.SetAlign(vcl::TAlign::Client);
    UpDown.SetBounds(5, 24, 29, 58);
    // The position itself is never read here: each move is driven only by the button type passed
    // to UpDownClick.
    UpDown.SetRange(-32767, 32767);
    AddButton.SetBounds(5, 233, 29, 29);
    AddButton.SetPicture(vcl::TStockPicture::OpenFiles);
    // The buttons follow the window's size: OK and Cancel stay centred, the
    // add button stays at the bottom.
    OKButton.SetAnchors({false, true, false, false});
    CancelButton.SetAnchors({false, true, false, false});
    AddButton.SetAnchors({true, false, false, true});

    SetCaption(u"Arrange order of files to be converted");
    OKButton.SetCaption(u"OK");
    CancelButton.SetCaption(u"Cancel");
    ListView.SetColumnCaption(u"Files to convert");
    AddButton.SetCaption(u"...");
    AddButton.SetHint(u"Add File(s)");
    OpenDialog.Title = u"Add more VOB or VRO file(s) to convert";
    OpenDialog.SetOptions({vcl::ofHideReadOnly, vcl::ofAllowMultiSelect, vcl::ofEnableSizing});
    OpenDialog.Filter = u"VOB, VRO|*.VOB;*.VRO|VOB|*.VOB|VRO|*.VRO|MPG|*.MPG|VCD DAT|*.DAT|All|*.*";

    OKButton.SetDefault(true);
    CancelButton.SetCancel(true);
    OKButton.OnClick = [this] { OKButtonClick(); };
    CancelButton.OnClick = [this] { CancelButtonClick(); };
    AddButton.OnClick = [this] { AddButtonClick(); };
    UpDown.OnClick = [this](vcl::TUDBtnType button) { UpDownClick(button); };
    // The key is passed by reference so the handler can zero it and keep the list view from acting
    // on it as well.
    ListView.OnKeyDown = [this](uint16_t& key, vcl::TShiftState shift) {
        ListViewKeyDown(key, shift);
    };
}

TSortForm::~TSortForm() {
    // Clears the global only if it still points here, so it never forgets a window created later.
    if (SortForm == this) SortForm = nullptr;
}

// Resets the up/down position, replaces all rows and leaves no row selected (-1), so nothing moves
// until the user picks a row.
void TSortForm::LoadList(const XString& list) {
    UpDown.SetPosition(0);
    ListView.Clear();
    AppendFiles(list);
    ListView.SetSelected(-1);
}

// Splits on '|' and adds each trimmed piece as a row. For example, "a| b ||c" gives rows "a", "b",
// "" and "c", and "a|" gives "a" and "". An empty list adds nothing, while " " adds one empty row.
void TSortForm::AppendFiles(const XString& list) {
    if (list.empty()) return;
    uint32_t start = 0;
    for (;;) {
        const uint32_t bar = list.Find(u'|', start);
        const uint32_t end = bar == XString::npos ? list.length() : bar;
        ListView.Add(TrimmedName(list.Substr(start, end - start)));
        if (bar == XString::npos) break;
        start = bar + 1;
    }
}

// Joins the rows in display order with a bar between them, so rows "a" and "b" give "a|b", the
// format LoadList reads.
XString TSortForm::GetList() const {
    XString list;
    for (int i = 0; i < ListView.Count(); ++i) {
        if (!list.empty()) list += u'|';
        list += ListView.ItemText(i);
    }
    return list;
}

// Next swaps the selected row with the one above it and Prev with the one below, and the selection
// follows the moved text. For example, with row 2 selected, Next swaps rows 2 and 1 and selects
// row 1. Nothing happens without a selection or at either end of the list.
void TSortForm::UpDownClick(vcl::TUDBtnType button) {
    const int selected = ListView.Selected();
    if (selected < 0) return;
    const int other = button == vcl::TUDBtnType::Next ? selected - 1 : selected + 1;
    if (other < 0 || other >= ListView.Count()) return;
    // Both texts are swapped inside one update bracket, so the list redraws once and never shows
    // the same text in both rows.
    ListView.BeginUpdate();
    const XString text = ListView.ItemText(selected);
    ListView.SetItemText(selected, ListView.ItemText(other));
    ListView.SetItemText(other, text);
    ListView.SetSelected(other);
    ListView.EndUpdate();
}

void TSortForm::ListViewKeyDown(uint16_t& key, vcl::TShiftState shift) {
    if (!ListView.Focused()) return;
    // Ctrl+Up maps to Next, which is the upward move, matching the up arrow of the control.
    if (key == vcl::VK_UP && shift.ctrl) {
        UpDownClick(vcl::TUDBtnType::Next);
        key = 0;  // moved with its row: the focus mark stays on it
    } else if (key == vcl::VK_DOWN && shift.ctrl) {
        UpDownClick(vcl::TUDBtnType::Prev);
        key = 0;
    } else if (key == vcl::VK_DELETE) {
        ListView.Delete(ListView.Selected());
    } else if (key == vcl::VK_F2) {
        ListView.EditSelected();
    }
}

// The dialog opens in the folder of the first row. The chosen files are joined and passed through
// AppendFiles, so they are trimmed exactly like loaded rows. A cancelled dialog leaves the rows
// unchanged.
void TSortForm::AddButtonClick() {
    if (ListView.Count() > 0) {
        XString folder = ListView.ItemText(0);
        folder.RemoveFileName();
        OpenDialog.InitialDir = folder;
    }
    if (!OpenDialog.Execute()) return;
    XString joined;
    for (const XString& file : OpenDialog.Files) {
        if (!joined.empty()) joined += u'|';
        joined += file;
    }
    AppendFiles(joined);
    ListView.SetSelected(-1);
}
