#pragma once

// The release notes of this version.

#include <QDialog>

class WhatsNewDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr auto kNotes = ":/text/whatsnew.html";

    explicit WhatsNewDialog(QWidget* parent = nullptr);
};
