#pragma once

// The system report, to read, check and copy into an e-mail to support.

#include <QDialog>

class QLabel;
class QPlainTextEdit;

class SystemInfoDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kFeedbackMs = 2000;

    SystemInfoDialog(QWidget* parent, const QString& text);

    void copyToClipboard();

private:
    QPlainTextEdit* report = nullptr;
    QLabel* lblFeedback = nullptr;
};
