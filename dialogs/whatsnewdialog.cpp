/*
 * Builds the release notes window from two separate sources: the heading takes its number from
 * version::kCurrent, the body is the HTML text at kNotes. A new release therefore needs both
 * brought up to date.
 */
#include "dialogs/whatsnewdialog.h"

#include "dialogs/infodialogframe.h"
#include "storage/version.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QTextBrowser>
#include <QVBoxLayout>

WhatsNewDialog::WhatsNewDialog(QWidget* parent) : QDialog(parent)
{
    infodialog::setUpWindow(*this, tr("What's New"));
    resize(540, 460);
    auto* browser = infodialog::page(this, 200);
    browser->setHtml(infodialog::readText(QLatin1String(kNotes)));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(infodialog::titleLabel(
        this, tr("What's new in version %1")
                  .arg(QString::fromStdString(version::displayVersion(version::kCurrent)))));
    layout->addWidget(browser, 1);
    layout->addWidget(infodialog::closeButton(*this));
}
