#pragma once

// For a command that runs a modal dialog: queues `work` to run on the dialog once it is up,
// before the test triggers the command (which blocks until the dialog closes).

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace testsupport {

template <typename Dialog, typename Work> void whenOpen(Work work)
{
    QTimer::singleShot(50, [work] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        work(*dialog);
    });
}

} // namespace testsupport
