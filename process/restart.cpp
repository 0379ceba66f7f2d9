#include "process/restart.h"

RestartCommand restartCommand(const QString& appImage, const QString& executable,
                              const QStringList& arguments)
{
    return {appImage.isEmpty() ? executable : appImage, arguments.mid(1)};
}
