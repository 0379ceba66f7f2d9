// The update check: at start-up when the player allows it, and on Help > Check for Updates.

#include "mainwindow/mainwindow.h"

#include "dialogs/messagebox.h"
#include "platform/updatechecker.h"
#include "storage/version.h"

#include <QDesktopServices>
#include <QLabel>

void MainWindow::checkForUpdatesAtStartup()
{
    if (appSettings.checkUpdatesAtStartup)
        updates->check();
}

void MainWindow::onCheckForUpdates()
{
    // Set before check(), so onUpdateCheckFinished() sees it however soon the answer comes.
    manualUpdateCheck = true;
    updates->check();
}

void MainWindow::onUpdateCheckFinished()
{
    const QString app = QStringLiteral("Pelicorda");
    const QString latest = updates->latestVersion();
    switch (updates->status()) {
    case UpdateChecker::Status::UpdateAvailable:
        // The label shows rich text, so the visible part is HTML-escaped, and the address is
        // percent-encoded to stay inside the quotes of href.
        lblUpdate->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                               .arg(updates->downloadPage().toString(QUrl::FullyEncoded),
                                    tr("%1 %2 is available").arg(app, latest).toHtmlEscaped()));
        lblUpdate->setToolTip(tr("Opens the download page"));
        lblUpdate->show();
        break;
    case UpdateChecker::Status::UpToDate:
        lblUpdate->hide();
        break;
    // A failed check leaves the label as it was, so an update found earlier stays on show.
    default:
        break;
    }
    if (!manualUpdateCheck)
        return;
    // Cleared before a box opens, so a start-up check that finishes while the box waits for an
    // answer stays quiet.
    manualUpdateCheck = false;

    const DialogScope dialog(*this);
    const QString running = QString::fromStdString(version::displayVersion(version::kCurrent));
    const QString title = tr("Check for Updates");
    switch (updates->status()) {
    case UpdateChecker::Status::UpdateAvailable:
        if (showMessageBox(
                this, title, tr("%1 %2 is available").arg(app, latest),
                tr("You have version %1. Would you like to open the download page?").arg(running),
                kButtonsYesNo, QMessageBox::Yes) == QMessageBox::Yes)
            QDesktopServices::openUrl(updates->downloadPage());
        break;
    case UpdateChecker::Status::UpToDate:
        // UpToDate doesn't mean the two versions are equal: when the latest release differs from
        // the running one, both are named. The comparison uses the raw kCurrent, while `running`
        // is its display form.
        showMessageBox(
            this, title, tr("%1 is up to date").arg(app),
            latest == QLatin1String(version::kCurrent)
                ? tr("Version %1 is the latest.").arg(running)
                : tr("You have version %1. The latest release is %2.").arg(running, latest),
            kButtonsOk, QMessageBox::Ok);
        break;
    default:
        showMessageBox(this, title, tr("Couldn't check for updates"),
                       tr("%1 couldn't be reached. Please check your internet connection, and try "
                          "again later.")
                           .arg(updates->serverName()),
                       kButtonsOk, QMessageBox::Ok);
        break;
    }
}
