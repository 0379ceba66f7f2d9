#include "dialogs/messagebox.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Clicks a button of the box once it is showing, and reports what the box returned.
int answer(int buttons, int defaultButton, int clicked, const QString& detail = {})
{
    // showMessageBox doesn't return until the box is closed, so the click is queued first and runs
    // from the box's own event loop.
    QTimer::singleShot(0, [clicked, detail] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->findChild<QLabel*>("lblDetail") != nullptr, !detail.isEmpty());
        // 0 stands for no button: the box is dismissed.
        if (clicked == 0) {
            box->reject();
            return;
        }
        // Buttons are found by an object name made of "button" and their number: QMessageBox::Ok,
        // 1024, is "button1024".
        auto* button = box->findChild<QPushButton*>(QStringLiteral("button%1").arg(clicked));
        ASSERT_NE(button, nullptr) << clicked;
        button->click();
    });
    return showMessageBox(nullptr, "Title", "Text", detail, buttons, defaultButton);
}

} // namespace

TEST(MessageBox, ReturnsTheButtonClicked)
{
    EXPECT_EQ(answer(kButtonsOk, QMessageBox::Ok, QMessageBox::Ok, "More"), QMessageBox::Ok);
    EXPECT_EQ(answer(kButtonsOkCancel, QMessageBox::Ok, QMessageBox::Cancel), QMessageBox::Cancel);
    EXPECT_EQ(answer(kButtonsYesNo, QMessageBox::No, QMessageBox::Yes), QMessageBox::Yes);
    EXPECT_EQ(answer(kButtonsYesNo, QMessageBox::No, QMessageBox::No), QMessageBox::No);
    // The default is No, yet the result must be 0, so callers can tell a dismissed box from an
    // answer.
    EXPECT_EQ(answer(kButtonsYesNo, QMessageBox::No, 0), 0) << "closed without a button";
}
