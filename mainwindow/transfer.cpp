// Tools > Export Settings and Import Settings: the store carried to another computer in a file.

#include "mainwindow/mainwindow.h"

#include "dialogs/messagebox.h"
#include "storage/samefile.h"
#include "storage/settingsstore.h"
#include "storage/settingstransfer.h"
#include "storage/version.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QSettings>
#include <QStandardPaths>

namespace {

// The same filter serves both file pickers, so a file that export suggests also shows up in the
// import dialog.
QString settingsFilter()
{
    return MainWindow::tr("%1 settings (*.ini)").arg(QStringLiteral("Pelicorda"));
}

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString isTheStoreText(const QString& shown)
{
    return MainWindow::tr(
               "%1 is the settings file Pelicorda is using now. Please choose another file.")
        .arg(shown);
}

} // namespace

void MainWindow::onExportSettings()
{
    const DialogScope dialog(*this);
    const QString name = QStringLiteral("%1-settings-%2.ini")
                             .arg(QStringLiteral("pelicorda"),
                                  QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Export Settings"), QDir(documentsFolder()).filePath(name), settingsFilter());
    if (path.isEmpty())
        return;
    const QString shown = QDir::toNativeSeparators(path);
    if (!isSameFile(path, store.fileName()) && isOneOf(path, ownFiles())) {
        showMessageBox(this, tr("Export Settings"), tr("Couldn't export your settings"),
                       ownFileText(shown), kButtonsOk, QMessageBox::Ok);
        return;
    }
    settingsSave();
    const int result =
        settingstransfer::exportTo(store, path, QString::fromLatin1(version::kCurrent));
    if (result == settingstransfer::kIsTheStore)
        showMessageBox(this, tr("Export Settings"), tr("Couldn't export your settings"),
                       isTheStoreText(shown), kButtonsOk, QMessageBox::Ok);
    else if (result == settingstransfer::kOk)
        showMessageBox(this, tr("Export Settings"), tr("Settings exported"),
                       tr("Your settings were saved to %1.\n\nTo use them on another computer, "
                          "choose Tools > Import "
                          "Settings there.")
                           .arg(shown),
                       kButtonsOk, QMessageBox::Ok);
    else
        showMessageBox(this, tr("Export Settings"), tr("Couldn't export your settings"),
                       tr("They couldn't be saved to %1. Please try somewhere else.").arg(shown),
                       kButtonsOk, QMessageBox::Ok);
}

void MainWindow::onImportSettings()
{
    const DialogScope dialog(*this);
    const QString path = QFileDialog::getOpenFileName(this, tr("Import Settings"),
                                                      documentsFolder(), settingsFilter());
    if (path.isEmpty())
        return;
    const QString shown = QDir::toNativeSeparators(path);
    const QString app = QStringLiteral("Pelicorda");
    const auto report = [this](const QString& message) {
        showMessageBox(this, tr("Import Settings"), tr("Couldn't import the settings"), message,
                       kButtonsOk, QMessageBox::Ok);
    };
    switch (settingstransfer::check(path, store)) {
    case settingstransfer::kOk:
        break;
    case settingstransfer::kIsTheStore:
        report(isTheStoreText(shown));
        return;
    case settingstransfer::kNotAnExport:
        report(tr("%1 isn't a settings file exported by %2.").arg(shown, app));
        return;
    case settingstransfer::kNewerFormat:
        report(tr("%1 was exported by a newer version of %2. Please update this copy first.")
                   .arg(shown, app));
        return;
    default:
        report(tr("%1 couldn't be read.").arg(shown));
        return;
    }

    const QString detail = tr("Your options, instruments, presets and boxes, melodies, high scores "
                              "and Step by step progress will be "
                              "replaced by those in %1.")
                               .arg(shown) +
                           QLatin1Char(' ') +
                           tr("The audio and MIDI devices chosen on this computer are kept.") +
                           QStringLiteral("\n\n") + tr("%1 will then restart.").arg(app);
    if (showMessageBox(this, tr("Import Settings"),
                       tr("Warning: all your existing settings will be overwritten. Proceed?"),
                       detail, kButtonsYesNo, QMessageBox::No) != QMessageBox::Yes)
        return;

    settingstransfer::ImportReport imported;
    const int result = settingstransfer::importFrom(path, store, &imported);
    if (result == settingstransfer::kWriteFailed) {
        report(tr("Your settings couldn't be saved. Please check there's space on the disk."));
        return;
    }
    if (result != settingstransfer::kOk) { // the file changed since it was checked
        report(tr("%1 couldn't be read.").arg(shown));
        return;
    }
    const int leftOut = imported.leftOut + imported.arraysCut + imported.unknown;
    if (leftOut > 0)
        showMessageBox(this, tr("Import Settings"), tr("Some entries were left out"),
                       tr("%1 holds %n entries that %2 couldn't use, so they were left out. The "
                          "rest was imported; the details are in the log.",
                          nullptr, leftOut)
                           .arg(shown, app),
                       kButtonsOk, QMessageBox::Ok);
    restartPending = true;
    QApplication::quit();
}
