#pragma once

// Saves a picture of a widget when PELICORDA_SNAPSHOT_DIR names a folder, for a person to look
// at; does nothing otherwise.

#include <QByteArray>
#include <QString>
#include <QWidget>

namespace testsupport {

inline void snapshot(QWidget& widget, const QString& name)
{
    const QByteArray dir = qgetenv("PELICORDA_SNAPSHOT_DIR");
    if (!dir.isEmpty())
        widget.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

} // namespace testsupport
