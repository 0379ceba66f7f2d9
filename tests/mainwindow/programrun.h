#pragma once

// Runs a program of the project in a process of its own, with a home of its own (settings, data
// and log) on the offscreen platform: the real program by default.

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

inline void startProgram(QProcess& program, const QTemporaryDir& home, const QString& audioDriver,
                         const QString& inputFile = {},
                         const QString& executable = QStringLiteral(PELICORDA_PROGRAM),
                         const QStringList& arguments = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SDL_AUDIO_DRIVER", audioDriver);
    if (!inputFile.isEmpty())
        env.insert("SDL_AUDIO_DISK_INPUT_FILE", inputFile);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    program.setProcessEnvironment(env);
    program.start(executable, arguments);
}

} // namespace testsupport
