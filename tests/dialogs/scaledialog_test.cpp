/*
 * Checks when a change of scale makes the dialog ask about the tonic, and which key signature each
 * answer gives. The tests open a dialog on a scale and a signature, pick another scale in its
 * list, and read the outcome from its getters without showing the window. Signatures count sharps
 * as positive and flats as negative.
 */
#include "dialogs/scaledialog.h"

#include <QListWidget>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// The row is matched by the scale number stored under Qt::UserRole, so the lookup needs neither
// the text nor the row order; a scale that is not listed leaves the selection as it was.
void choose(ScaleDialog& dialog, music::ScaleType scale)
{
    auto* list = dialog.findChild<QListWidget*>("lstScale");
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->data(Qt::UserRole).toInt() == static_cast<int>(scale))
            list->setCurrentRow(i);
    }
}

} // namespace

TEST(ScaleDialog, AsksWhetherToKeepTheTonicOnlyWhenTheScaleWouldMoveIt)
{
    ScaleDialog dialog(music::ScaleType::Major, 0, true);
    EXPECT_EQ(dialog.findChild<QListWidget*>("lstScale")->item(9)->text(), "Jazz Minor")
        << "with the minor scales";
    EXPECT_FALSE(dialog.wasTonicChoiceShown());

    choose(dialog, music::ScaleType::MajorPentatonic);
    EXPECT_FALSE(dialog.wasTonicChoiceShown()) << "C major pentatonic starts on C too";
    EXPECT_EQ(dialog.keySignature(), 0);

    // Dorian starts on the second degree of its major scale, so C Dorian takes the notes of B flat
    // major.
    choose(dialog, music::ScaleType::Dorian);
    ASSERT_TRUE(dialog.wasTonicChoiceShown());
    EXPECT_EQ(dialog.keySignature(), -2) << "C Dorian keeps C with two flats";
    dialog.findChild<QRadioButton*>("optKeepKeySignature")->setChecked(true);
    EXPECT_EQ(dialog.keySignature(), 0) << "D Dorian keeps the key signature";
    EXPECT_FALSE(dialog.keepsTonic());

    choose(dialog, music::ScaleType::Major);
    EXPECT_FALSE(dialog.wasTonicChoiceShown()) << "back on the same tonic";
    EXPECT_EQ(dialog.scale(), music::ScaleType::Major);
}

TEST(ScaleDialog, SixAccidentalsFollowTheOpeningKeysSign)
{
    // G flat Mixolydian (seven flats) and F sharp Mixolydian (five sharps) both become the
    // major scale on the same note: G flat major (six flats) or F sharp major (six sharps).
    ScaleDialog flat(music::ScaleType::Mixolydian, -7, true);
    choose(flat, music::ScaleType::Major);
    ASSERT_TRUE(flat.wasTonicChoiceShown());
    EXPECT_EQ(flat.keySignature(), -6);
    ScaleDialog sharp(music::ScaleType::Mixolydian, 5, true);
    choose(sharp, music::ScaleType::Major);
    ASSERT_TRUE(sharp.wasTonicChoiceShown());
    EXPECT_EQ(sharp.keySignature(), 6);
}
