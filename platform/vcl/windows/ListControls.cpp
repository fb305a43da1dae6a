// The list view and the up-down on Windows: the common controls' report-style
// list view and up-down control. The rows and the selection live in the
// control objects too, so that they work without a window.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>

#include "platform/vcl/Application.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/windows/Win32Internal.h"
#include "platform/vcl/windows/WindowClasses.h"

namespace vcl {

using win::Wide;

namespace {

// In the dark look the list paints its selected row itself: the system
// draws it light grey with white text when the list has no focus.
intptr_t PaintSelectedRow(NMLVCUSTOMDRAW& draw) {
    const win::Look& look = win::CurrentLook();
    if (!look.dark) return CDRF_DODEFAULT;
    // CDRF_NOTIFYITEMDRAW at prepaint is what makes a CDDS_ITEMPREPAINT arrive for each row.
    if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (draw.nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
    HWND list = draw.nmcd.hdr.hwndFrom;
    // dwItemSpec is the index of the row being drawn.
    const auto row = static_cast<WPARAM>(draw.nmcd.dwItemSpec);
    if (!(SendMessageW(list, LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED))
        return CDRF_DODEFAULT;
    // Not selected to the list any more, so that it takes these colours.
    draw.nmcd.uItemState &= ~static_cast<UINT>(CDIS_SELECTED);
    draw.clrText = look.selectionText;
    // A focused list uses the selection colour; an unfocused one uses the idle colour.
    draw.clrTextBk = GetFocus() == list ? look.selection : look.selectionIdle;
    // CDRF_NEWFONT makes the list use the colours set in draw.
    return CDRF_NEWFONT;
}

LVITEMW TextItem(int index, const XString& text) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = index;
    // The item points into Wide(text) without a copy, and each caller sends it at once.
    item.pszText = const_cast<wchar_t*>(Wide(text));
    return item;
}

}  // namespace

// --- TListView --------------------------------------------------------------

TListView::TListView(TWinControl* parent)
    : TControl(win::MakeChild(parent, WC_LISTVIEWW,
                              WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                                  LVS_EDITLABELS | LVS_NOSORTHEADER,
                              WS_EX_CLIENTEDGE),
               parent) {
    // Headless: the rows, selection and caption live only in the object.
    if (!Handle()) return;
    // The mask and the value both name the two styles, so full-row selection and double buffering
    // are switched on.
    SendMessageW(Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER,
                 LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    // The one column starts 100 pixels wide; Moved stretches it to the client width.
    column.cx = 100;
    column.pszText = const_cast<wchar_t*>(L"");
    SendMessageW(Handle(), LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
}

TListView::~TListView() = default;

void TListView::SetColumnCaption(const XString& caption) {
    // The caption is stored first, so it survives without a window.
    column_ = caption;
    if (!Handle()) return;
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = const_cast<wchar_t*>(Wide(column_));
    SendMessageW(Handle(), LVM_SETCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
}

int TListView::Count() const {
    return static_cast<int>(items_.size());
}

void TListView::Add(const XString& text) {
    items_.push_back(text);
    if (!Handle()) return;
    // Count() - 1 is the new row's index at the end, matching its place in items_.
    LVITEMW item = TextItem(Count() - 1, text);
    SendMessageW(Handle(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void TListView::Clear() {
    items_.clear();
    // No row is selected after clearing.
    selected_ = -1;
    if (Handle()) SendMessageW(Handle(), LVM_DELETEALLITEMS, 0, 0);
}

void TListView::Delete(int index) {
    // An index out of range is ignored; a selection after the deleted row moves up by one, for
    // example 3 becomes 2 when row 1 goes, and deleting the selected row clears it.
    if (index < 0 || index >= Count()) return;
    items_.erase(items_.begin() + index);
    if (selected_ == index)
        selected_ = -1;
    else if (selected_ > index)
        --selected_;
    if (Handle()) SendMessageW(Handle(), LVM_DELETEITEM, static_cast<WPARAM>(index), 0);
}

XString TListView::ItemText(int index) const {
    // An index out of range gives an empty string.
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)] : XString();
}

void TListView::SetItemText(int index, const XString& text) {
    if (index < 0 || index >= Count()) return;
    items_[static_cast<size_t>(index)] = text;
    if (!Handle()) return;
    LVITEMW item = TextItem(index, text);
    SendMessageW(Handle(), LVM_SETITEMTEXTW, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&item));
}

int TListView::Selected() const {
    return selected_;
}

void TListView::SetSelected(int index) {
    // An index out of range clears the selection to -1.
    selected_ = index >= 0 && index < Count() ? index : -1;
    if (!Handle()) return;
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = 0;
    // Index -1 clears selection and focus on every row before the chosen row gets both and is
    // scrolled into view.
    SendMessageW(Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(&item));
    if (selected_ < 0) return;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(selected_),
                 reinterpret_cast<LPARAM>(&item));
    SendMessageW(Handle(), LVM_ENSUREVISIBLE, static_cast<WPARAM>(selected_), FALSE);
}

void TListView::EditSelected() {
    if (selected_ < 0 || !Handle()) return;
    // The list takes the focus before the label edit starts.
    if (GetFocus() != Handle()) ::SetFocus(Handle());
    SendMessageW(Handle(), LVM_EDITLABELW, static_cast<WPARAM>(selected_), 0);
}

bool TListView::Editing() const {
    return editing_;
}

void TListView::BeginUpdate() {
    // The calls are not counted, so one EndUpdate turns redrawing back on after any number of
    // BeginUpdate calls.
    if (Handle()) SendMessageW(Handle(), WM_SETREDRAW, FALSE, 0);
}

void TListView::EndUpdate() {
    if (!Handle()) return;
    SendMessageW(Handle(), WM_SETREDRAW, TRUE, 0);
    // The whole list repaints once redrawing is on again.
    InvalidateRect(Handle(), nullptr, TRUE);
}

void TListView::Moved() {
    if (!Handle()) return;
    RECT area;
    GetClientRect(Handle(), &area);
    // The single column fills the client width, never below 20 pixels.
    SendMessageW(Handle(), LVM_SETCOLUMNWIDTH, 0, std::max<LONG>(area.right - area.left, 20));
}

bool TListView::Notify(const void* header, intptr_t& result) {
    const auto* note = static_cast<const NMHDR*>(header);
    switch (note->code) {
        case NM_CUSTOMDRAW:
            // The custom draw result goes back to the list as the notification's result.
            result = PaintSelectedRow(*static_cast<NMLVCUSTOMDRAW*>(const_cast<void*>(header)));
            return true;
        case LVN_ITEMCHANGED: {
            const auto* change = static_cast<const NMLISTVIEW*>(header);
            // Changes other than state changes are ignored, and so is iItem -1, which stands for
            // all rows.
            if (!(change->uChanged & LVIF_STATE) || change->iItem < 0) return false;
            const bool was = (change->uOldState & LVIS_SELECTED) != 0;
            const bool is = (change->uNewState & LVIS_SELECTED) != 0;
            // A row gaining the selection becomes selected_; a row losing it clears selected_ only
            // if it was that row, so the order of the two notifications does not matter.
            if (is)
                selected_ = change->iItem;
            else if (was && selected_ == change->iItem)
                selected_ = -1;
            // False leaves the notification to further handling.
            return false;
        }
        case LVN_BEGINLABELEDITW:
            editing_ = true;
            // FALSE lets the label edit begin.
            result = FALSE;
            return true;
        case LVN_ENDLABELEDITW: {
            editing_ = false;
            const auto* edit = static_cast<const NMLVDISPINFOW*>(header);
            const int index = edit->item.iItem;
            // Null: the edit was cancelled.
            if (edit->item.pszText && index >= 0 && index < Count())
                items_[static_cast<size_t>(index)] =
                    win::FromWide(edit->item.pszText, wcslen(edit->item.pszText));
            // TRUE accepts the new label in the control; the stored text changes only for a row in
            // range.
            result = edit->item.pszText != nullptr;
            return true;
        }
        default:
            return false;
    }
}

bool TListView::KeyDown(uint16_t& key, TShiftState shift) {
    if (OnKeyDown) OnKeyDown(key, shift);
    // OnKeyDown sets key to 0 to consume the key.
    if (key == 0) return true;
    // Not the list's: on to the window (its default or cancel button).
    if (key == VK_RETURN || key == VK_ESCAPE) return false;
    if ((key == VK_UP || key == VK_DOWN) && shift.ctrl && Handle()) {
        // Ctrl with an arrow moves the focus mark, not the selection.
        const int current = static_cast<int>(
            SendMessageW(Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
        // Without a focused row the mark goes to row 0; otherwise it moves by one, for example
        // from row 2 up to row 1.
        const int row = current >= 0 ? current + (key == VK_UP ? -1 : 1) : 0;
        if (row >= 0 && row < Count()) {
            LVITEMW item{};
            item.stateMask = LVIS_FOCUSED;
            item.state = LVIS_FOCUSED;
            SendMessageW(Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                         reinterpret_cast<LPARAM>(&item));
        }
        // True even at the first or last row, so the list does not move its selection.
        return true;
    }
    return false;
}

// --- TUpDown ----------------------------------------------------------------

TUpDown::TUpDown(TWinControl* parent) : TControl(win::MakeChild(parent, UPDOWN_CLASSW, 0), parent) {
    // The control's own position stays put: the object keeps it.
    if (Handle()) SendMessageW(Handle(), UDM_SETRANGE32, 0, 100);
}

TUpDown::~TUpDown() = default;

bool TUpDown::Notify(const void* header, intptr_t& result) {
    const auto* note = static_cast<const NMUPDOWN*>(header);
    if (note->hdr.code != UDN_DELTAPOS) return false;
    // A positive delta clicks Next and any other delta Prev.
    Click(note->iDelta > 0 ? TUDBtnType::Next : TUDBtnType::Prev);
    result = TRUE;  // the control's own position does not move
    return true;
}

}  // namespace vcl
