// Each mode's options row: what the mode says it uses reads back what it writes, and the row
// built from it shows the options and says what the player edits.

#include "modepages/modeoptions.h"
#include "modepages/modeoptionspage.h"

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <optional>

TEST(ModeOptions, EachControlReadsBackWhatItWrites)
{
    using Kind = OptionControl::Kind;
    int checked = 0;
    for (int m = 0; m < kGameModeCount; ++m) {
        const auto mode = static_cast<GameMode>(m);
        for (const OptionControl& c : optionControlsOf(mode)) {
            // A control without a read function has no value to compare, so it is passed over; one
            // that can be read must also be writable.
            if (!c.read)
                continue;
            ASSERT_NE(c.write, nullptr) << gameModeName(mode) << " " << c.name;
            std::vector<int> values;
            // A choice is tried at each item's index, a number only at the two ends of its range,
            // and any other kind as off and on.
            if (c.kind == Kind::Choice)
                for (int i = 0; i < c.items.size(); ++i)
                    values.push_back(i);
            else if (c.kind == Kind::Number)
                values = {c.low, c.high};
            else
                values = {0, 1};
            for (const int value : values) {
                // Fresh options for each value keep an earlier write from making a later read look
                // right.
                GameOptions o;
                c.write(o, value);
                EXPECT_EQ(c.read(o), value) << gameModeName(mode) << " " << c.name;
                ++checked;
            }
        }
    }
    // Guards against a pass in which the loops found little or nothing to compare.
    EXPECT_GT(checked, 40) << "every mode's controls were looked at";
}

TEST(ModeOptionsPage, ShowsTheOptionsAndSaysWhatIsEdited)
{
    ModeOptionsPage chords(optionControlsOf(GameMode::Chords));
    GameOptions shown;
    shown.chordKind = 2;
    shown.chordNotesHidden = true;
    int edits = 0;
    // The page reports an edit as a write function and a value, and the receiver applies them to
    // its own copy. Starting that copy from the shown options lets the test see that the write
    // changes one option and leaves the rest.
    GameOptions edited = shown;
    QObject::connect(&chords, &ModeOptionsPage::optionEdited,
                     [&](OptionWrite write, int value, OptionEffect effect) {
                         ++edits;
                         write(edited, value);
                         EXPECT_EQ(effect, OptionEffect::NewGame);
                     });
    chords.showOptions(shown);
    auto* kind = chords.findChild<QComboBox*>("cboChordKind");
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->currentIndex(), 2);
    EXPECT_EQ(edits, 0) << "showing the options is no edit";
    // The index must differ from the 2 already shown, as a combo box signals only a change.
    kind->setCurrentIndex(1);
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(edited.chordKind, 1);
    EXPECT_TRUE(edited.chordNotesHidden) << "the other options as they were";

    // The interval's Replay plays a heard interval only.
    ModeOptionsPage intervals(optionControlsOf(GameMode::Intervals));
    GameOptions named;
    named.intervalsHeard = false;
    intervals.showOptions(named);
    QPushButton* replay = nullptr;
    for (auto* button : intervals.findChildren<QPushButton*>())
        if (button->text() == "Replay")
            replay = button;
    ASSERT_NE(replay, nullptr);
    EXPECT_FALSE(replay->isEnabled());
    // Index 0 is the heard prompt; the page enables Replay from this edit itself, with no second
    // showOptions call.
    intervals.findChild<QComboBox*>("cboIntervalPrompt")->setCurrentIndex(0);
    EXPECT_TRUE(replay->isEnabled());

    // The ear-training reveal keeps the question.
    ModeOptionsPage ear(optionControlsOf(GameMode::EarTraining));
    // Empty until the signal arrives, so a missing signal fails the comparison below instead of
    // matching some default effect.
    std::optional<OptionEffect> effect;
    QObject::connect(&ear, &ModeOptionsPage::optionEdited,
                     [&](OptionWrite, int, OptionEffect e) { effect = e; });
    ear.findChild<QSpinBox*>("spnRevealAfter")->setValue(3);
    EXPECT_EQ(effect, OptionEffect::SameQuestion);
}
