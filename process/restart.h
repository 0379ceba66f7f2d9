#pragma once

// Starting the program again after a settings import: the AppImage it runs from, when it
// runs from one, else its own executable, with the arguments it was started with.

#include <QString>
#include <QStringList>

struct RestartCommand
{
    QString program;
    QStringList arguments;

    bool operator==(const RestartCommand&) const = default;
};

// `appImage` is the APPIMAGE environment variable (empty when unset); `arguments` are the
// program's own, its name first.
RestartCommand restartCommand(const QString& appImage, const QString& executable,
                              const QStringList& arguments);
