#pragma once

// The window's commands that open a dialog, and the dialog each opens (its object name, or its
// class when unnamed): the menus' commands first, then the buttons of the window.

#include "mainwindow/mainwindow.h"

#include "versionserver.h"

#include <QAbstractButton>
#include <QAction>
#include <QSettings>

#include <memory>

#include <gtest/gtest.h>

namespace testcommands {

struct CommandDialog
{
    const char* command;
    const char* dialog;
};

inline constexpr CommandDialog kDialogs[] = {
    {"actionMelodies", "MelodiesDialog"},
    {"actionInstrument", "InstrumentsDialog"},
    {"actionKey", "KeyDialog"},
    {"actionScale", "ScaleDialog"},
    {"actionBox", "BoxesDialog"},
    {"actionPresets", "PresetsDialog"},
    {"action_Tuner", "TunerDialog"},
    {"actionMiniMidiPlayer", "MidiPlayer"},
    {"actionProgress", "ProgressDialog"},
    {"actionExportSettings", "QFileDialog"},
    {"actionImportSettings", "QFileDialog"},
    {"actionOpen_Settings", "OptionsDialog"},
    {"actionGettingStarted", "GettingStartedDialog"},
    {"actionWhatsNew", "WhatsNewDialog"},
    {"actionSaveLog", "QFileDialog"},
    {"actionSystemInfo", "SystemInfoDialog"},
    {"actionEmailSupport", "messageBox"},
    {"actionCheckForUpdates", "messageBox"},
    {"action_About", "HelpAboutDialog"},
    {"cmdOptions", "OptionsDialog"},
    {"cmdListening", "OptionsDialog"},
    {"cmdTuner", "TunerDialog"},
    {"cmdKey", "KeyDialog"},
    {"cmdScale", "ScaleDialog"},
    {"cmdInstrument", "InstrumentsDialog"},
    {"cmdBox", "BoxesDialog"},
    {"cmdPresets", "PresetsDialog"},
    {"cmdMidiPlayer", "MidiPlayer"},
    {"cmdGameModeInfo", "GameModeInfoDialog"},
    {"cmdMelodies", "MelodiesDialog"},
    {"cmdProgress", "ProgressDialog"},
    {"cmdStepRestart", "messageBox"},
};

// A shown window whose every command can run at once: its update check asks a server of the
// test's, and Getting Started waits to be asked for. Made on the test's fresh settings.
struct WindowForCommands
{
    testsupport::VersionServer server;
    std::unique_ptr<MainWindow> window = make(server);

private:
    static std::unique_ptr<MainWindow> make(const testsupport::VersionServer& server)
    {
        QSettings().setValue("Updates/Server", server.url().toString());
        QSettings().setValue("ShowGettingStarted", false);
        auto made = std::make_unique<MainWindow>();
        made->settingsRestore();
        made->show();
        return made;
    }
};

// Runs a command as the player would: a menu's action, or a button of the window.
inline void trigger(MainWindow& window, const char* command)
{
    if (auto* action = window.findChild<QAction*>(command)) {
        EXPECT_TRUE(action->isEnabled()) << command;
        action->trigger();
        return;
    }
    auto* button = window.findChild<QAbstractButton*>(command);
    ASSERT_NE(button, nullptr) << command;
    button->click();
}

} // namespace testcommands
