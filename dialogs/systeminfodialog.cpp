/*
 * Shows a ready-made text report in a read-only box with a button that copies it whole. The caller
 * supplies the text; the copy is taken from the box, and a label beside the buttons confirms it
 * for kFeedbackMs.
 */
#include "dialogs/systeminfodialog.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

SystemInfoDialog::SystemInfoDialog(QWidget* parent, const QString& text)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(tr("%1 - System Information").arg(QStringLiteral("Pelicorda")));
    resize(640, 520);
    auto* intro = new QLabel(
        tr("If you've reported a problem, please copy this information and paste it into your "
           "email. Check it first, and delete anything you'd rather not share."),
        this);
    intro->setWordWrap(true);
    report = new QPlainTextEdit(text, this);
    report->setObjectName(QStringLiteral("txtReport"));
    report->setAccessibleName(tr("System information"));
    report->setReadOnly(true);
    report->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Long lines scroll sideways instead of breaking; with the fixed-width font, any columns in
    // the report stay aligned.
    report->setLineWrapMode(QPlainTextEdit::NoWrap);
    report->setMinimumHeight(200);
    lblFeedback = new QLabel(this);
    lblFeedback->setObjectName(QStringLiteral("lblFeedback"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // ActionRole triggers neither accepted nor rejected, so copying leaves the dialog open. The
    // Close button has the reject role, which is why rejected is the signal connected below.
    QPushButton* copy = buttons->addButton(tr("&Copy to Clipboard"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("cmdCopy"));
    connect(copy, &QPushButton::clicked, this, &SystemInfoDialog::copyToClipboard);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(report, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(lblFeedback, 1);
    row->addWidget(buttons);
    layout->addLayout(row);
}

void SystemInfoDialog::copyToClipboard()
{
    QGuiApplication::clipboard()->setText(report->toPlainText());
    lblFeedback->setText(tr("Copied"));
    // The label is also the timer's context object: if the dialog is destroyed before the 2000 ms
    // are up, the lambda is dropped instead of touching a deleted label.
    QTimer::singleShot(kFeedbackMs, lblFeedback, [label = lblFeedback] { label->clear(); });
}
