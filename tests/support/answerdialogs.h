#pragma once

// Answering the window's modal steps from a test: the command that opens one blocks until it
// closes, so queue the answer (QTimer::singleShot) before triggering the command, and queue the
// answer to a second step from inside the first (the first returns before the second opens).

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace testsupport {

// A message box's text, a line feed and its detail.
inline QString messageOf(const QDialog& box)
{
    const auto* detail = box.findChild<QLabel*>("lblDetail");
    return box.findChild<QLabel*>("lblText")->text() + "\n" + (detail ? detail->text() : QString());
}

// Reads and closes the next message box: its text, a line feed and its detail.
inline QString answerMessage(int button = QMessageBox::Ok)
{
    QString said;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!box || box->objectName() != "messageBox")
                return false;
            said = messageOf(*box);
            box->done(button);
            return true;
        },
        3000));
    return said;
}

// For a message box that a later event brings (a reply from the network): watches for it
// without blocking, answers it and puts what it said into `said`.
inline void answerMessageWhenItComes(QString& said, int button = QMessageBox::Ok)
{
    auto* watch = new QTimer;
    QObject::connect(watch, &QTimer::timeout, watch, [watch, &said, button] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box || box->objectName() != "messageBox")
            return;
        said = messageOf(*box);
        box->done(button);
        watch->deleteLater();
    });
    watch->start(20);
}

// Closes every modal dialog as it opens, while it lives, keeping its object name (or, unnamed,
// its class): for commands whose dialogs only need to be seen.
class DialogCloser
{
public:
    DialogCloser()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen << (dialog->objectName().isEmpty()
                         ? QString::fromLatin1(dialog->metaObject()->className())
                         : dialog->objectName());
            if (inspect)
                inspect(*dialog);
            dialog->reject();
        });
        timer.start(20);
    }
    QStringList seen;
    // Called with each dialog before it is closed.
    std::function<void(QDialog&)> inspect;

private:
    QTimer timer;
};

struct FileDialogSeen
{
    QString title;
    QString offered; // the file it proposed, or the folder it started in
};

// Answers the next file dialog with `path`, or cancels it when `path` is empty.
inline FileDialogSeen answerFileDialog(const QString& path)
{
    FileDialogSeen seen;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return false;
            seen.title = dialog->windowTitle();
            const QStringList chosen = dialog->selectedFiles();
            seen.offered = chosen.isEmpty() ? dialog->directory().path() : chosen.front();
            if (path.isEmpty()) {
                dialog->reject();
            } else {
                dialog->selectFile(path);
                // The player has said yes to replacing a file that is there.
                dialog->setOption(QFileDialog::DontConfirmOverwrite);
                static_cast<QDialog*>(dialog)
                    ->accept(); // QFileDialog hides it, but it is what OK does
            }
            return true;
        },
        3000));
    return seen;
}

} // namespace testsupport
