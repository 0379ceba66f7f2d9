// The AppImage's entry in the desktop's applications menu: offered once at start-up, kept up to
// date when the AppImage moves, and added or removed from the Tools menu.

#include "mainwindow/mainwindow.h"

#include "dialogs/messagebox.h"
#include "platform/desktopentry.h"
#include "resources/resources.h"
#include "storage/appsettings.h"
#include "storage/settingsstore.h"

#include <QAction>
#include <QSettings>
#include <QStatusBar>

// Keeps the AppImage's menu entry in step with the running AppImage. The state that desktopentry
// reports drives all of it: at start-up an outdated entry is rewritten silently and a missing one
// is offered once, while the Tools menu action adds or removes the entry. The start-up offer
// reuses the menu handler when the answer is yes, and both paths finish by reading the state again
// to relabel the action.
void MainWindow::checkDesktopEntry()
{
    const QString appImage = desktopentry::appImagePath();
    if (appImage.isEmpty())
        return;
    const auto state = desktopentry::state(desktopDataHome, appImage);
    if (state == desktopentry::kOutdated) {
        desktopentry::install(desktopDataHome, appImage, resources::kLogo); // the AppImage moved
    } else if (state == desktopentry::kNone && !appSettings.desktopEntryOffered) {
        // Set before the question is shown, so that a No also counts and the next start doesn't
        // ask again.
        appSettings.desktopEntryOffered = true;
        {
            // Kept at once: a crash or an import's restart must not bring the offer back.
            writeAppSettings(store, appSettings);
            settingsstore::commit(store);
        }
        const QString app = QStringLiteral("Pelicorda");
        int answer = 0;
        {
            // The scope sits in its own block so that it ends before onDesktopEntryClicked runs,
            // which may open a scope and a message box itself.
            const DialogScope dialog(*this);
            answer = showMessageBox(this, app, tr("Add %1 to your applications menu?").arg(app),
                                    tr("You can then start %1 from the menu, and its icon shows in "
                                       "the taskbar or dock. "
                                       "You can remove it again from the Tools menu.")
                                        .arg(app),
                                    kButtonsYesNo, QMessageBox::Yes);
        }
        if (answer == QMessageBox::Yes)
            onDesktopEntryClicked();
    }
    updateDesktopEntryAction();
}

void MainWindow::onDesktopEntryClicked()
{
    const QString app = QStringLiteral("Pelicorda");
    const QString appImage = desktopentry::appImagePath();
    // Decided once, before install or remove changes the state, because the messages below still
    // need to know which was tried. An outdated entry counts as present, so a click removes it.
    const bool adding = desktopentry::state(desktopDataHome, appImage) == desktopentry::kNone;
    const bool done = adding ? desktopentry::install(desktopDataHome, appImage, resources::kLogo)
                             : desktopentry::remove(desktopDataHome);
    if (done) {
        statusBar()->showMessage(adding ? tr("Added %1 to the applications menu").arg(app)
                                        : tr("Removed %1 from the applications menu").arg(app),
                                 kStatusMessageMs);
    } else {
        const DialogScope dialog(*this);
        showMessageBox(this, app,
                       adding ? tr("Couldn't add to the applications menu")
                              : tr("Couldn't remove from the applications menu"),
                       tr("The reason is in the log."), kButtonsOk, QMessageBox::Ok);
    }
    // Runs after a failure too: the label follows the state found now, not the outcome hoped for.
    updateDesktopEntryAction();
}

void MainWindow::updateDesktopEntryAction()
{
    if (!actionDesktopEntry)
        return;
    // Only a running AppImage has an entry to offer.
    const QString appImage = desktopentry::appImagePath();
    if (appImage.isEmpty()) {
        actionDesktopEntry->setVisible(false);
        return;
    }
    switch (desktopentry::state(desktopDataHome, appImage)) {
    case desktopentry::kCurrent:
    // An outdated entry still exists, so it gets the same Remove label that onDesktopEntryClicked
    // acts on.
    case desktopentry::kOutdated:
        actionDesktopEntry->setText(tr("Remove from Applications Menu"));
        actionDesktopEntry->setVisible(true);
        break;
    case desktopentry::kNone:
        actionDesktopEntry->setText(tr("Add to Applications Menu"));
        actionDesktopEntry->setVisible(true);
        break;
    // With a state that is neither present nor absent, the action is hidden rather than given a
    // label that may not fit.
    default:
        actionDesktopEntry->setVisible(false);
        break;
    }
}
