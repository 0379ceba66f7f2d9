// The settings dialog offers the inputs it is given: the input controller, which owns the live
// input, lists them; the dialog lists no device of its own.

#include "dialogs/optionsdialog.h"
#include "storage/appsettings.h"

#include <QComboBox>

#include <gtest/gtest.h>

TEST(OptionsDialog, OffersTheInputsItIsGivenAndKeepsAChosenOneThatIsAway)
{
    AppSettings current;
    current.audioDeviceName = "USB Microphone";
    current.midiDeviceName = "Stage Piano";
    int listed = 0;
    OptionsDialog dialog(current, [&] {
        ++listed;
        return DeviceLists{{"Built-in Audio", "Headset"}, {"Computer Keyboard"}};
    });
    const auto items = [&](const char* name) {
        QStringList texts;
        const auto* combo = dialog.findChild<QComboBox*>(name);
        for (int i = 0; combo && i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    };
    EXPECT_GE(listed, 1);
    EXPECT_EQ(items("cboAudioDevice"),
              (QStringList{"Built-in Audio", "Headset", "USB Microphone (not connected)"}));
    EXPECT_EQ(items("cboMidiDevice"),
              (QStringList{"Computer Keyboard", "Stage Piano (not connected)"}));
    dialog.onOkClicked();
    EXPECT_EQ(dialog.settings().audioDeviceName, "USB Microphone") << "a device away is kept";
    EXPECT_EQ(current.audioDeviceName, "USB Microphone") << "the dialog edits a copy";
    EXPECT_EQ(current.midiDeviceName, "Stage Piano");
}
