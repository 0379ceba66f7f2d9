#pragma once

// Chooses the instrument to practise with: the built-in ones and the user's own, each list
// sorted by name. Editing and making instruments is the instrument editor's.

#include <QDialog>

class QListWidget;

class InstrumentsDialog : public QDialog
{
    Q_OBJECT

public:
    InstrumentsDialog(int currentInstrumentId, QWidget* parent = nullptr);

    int selectedInstrumentId() const { return chosen; }

public slots:
    void onOkClicked();

private:
    void fill(int selectedId);
    QListWidget* selectedList() const;

    QListWidget* lstBuiltIn = nullptr;
    QListWidget* lstUser = nullptr;
    int chosen = -1;
};
