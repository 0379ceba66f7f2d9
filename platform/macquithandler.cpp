#include "platform/macquithandler.h"

#include "platform/appleevents.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QGuiApplication>

namespace macquithandler {

void handleQuit()
{
    if (!QGuiApplication::modalWindow()) {
        appleevents::terminateApplication();
        return;
    }
    // A modal dialog's loop would swallow the system's terminate; a quit event ends every loop.
    qInfo() << "Quit requested while a modal dialog is open";
    QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
}

void install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    const auto registerHandler = [] { appleevents::setQuitEventHandler(handleQuit); };
    if (appleevents::hasFinishedLaunching())
        registerHandler();
    else
        appleevents::whenFinishedLaunching(registerHandler);
}

} // namespace macquithandler
