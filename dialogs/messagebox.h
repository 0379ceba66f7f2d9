#pragma once

// The program's one message box: a title, a bold text, an optional detail and a set of
// buttons, modal and of fixed size.

#include <QMessageBox>
#include <QString>

class QWidget;

enum MessageBoxButtons : int
{
    kButtonsOk = 0,
    kButtonsOkCancel = 1,
    kButtonsYesNo = 2
};

// Returns the standard button clicked (QMessageBox::Ok, Cancel, Yes or No), or 0 when the box
// was closed otherwise.
int showMessageBox(QWidget* parent, const QString& title, const QString& text,
                   const QString& detail, int buttons, int defaultButton);

// The detail of a refused save: `shown` (a path) is one of the program's own files.
QString ownFileText(const QString& shown);
