// TSortForm: arranges the input files before a conversion, since their
// order is the order in which they are read and joined. Shows the list as
// rows; moves the selected row up or down (arrows, Ctrl+Up/Down), deletes
// it (Delete), renames it in place (F2) and adds files through a dialog.
// The main window loads it, shows it modally and takes the rows back on OK.
// Created at start-up as the third window; lives until the program ends.
#pragma once

#include "platform/vcl/Controls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Form.h"

class TSortForm : public vcl::TForm {
  public:
    TSortForm();
    ~TSortForm() override;

    vcl::TPanel Panel2;
    vcl::TButton OKButton;
    vcl::TButton CancelButton;
    vcl::TPanel Panel3;
    vcl::TPanel Panel1;
    vcl::TListView ListView;
    vcl::TUpDown UpDown;
    vcl::TButton AddButton;
    vcl::TOpenDialog OpenDialog;

    // Replaces the rows by the names of a list ("a|b|c").
    void LoadList(const XString& list);
    // The rows in order as such a list.
    XString GetList() const;
    // Adds a row for every name of the list, empty names included.
    void AppendFiles(const XString& list);

    void UpDownClick(vcl::TUDBtnType button);
    void ListViewKeyDown(uint16_t& key, vcl::TShiftState shift);
    void AddButtonClick();
    void OKButtonClick() { SetModalResult(vcl::mrOk); }
    void CancelButtonClick() { SetModalResult(vcl::mrCancel); }
};

extern TSortForm* SortForm;
