#pragma once

// About: the version and what the update check found, the program's licence, and the licences
// of what it is built with.

#include "storage/appsettings.h"

#include <QDialog>

#include <vector>

class QLabel;
class UpdateChecker;

class HelpAboutDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr auto kCopyrightHolder = "the Pelicorda developers";

    // (file stem under :/licenses, title), one for each component of the build.
    struct Component
    {
        const char* stem;
        const char* title;
    };
    static const std::vector<Component>& components();

    // `checker` may be null (no update status is shown then); `settings` say whether updates
    // are looked for and at which server.
    HelpAboutDialog(UpdateChecker* checker, const AppSettings& settings, QWidget* parent = nullptr);

    void showAboutText();
    // The third-party page: the introduction, then each component's licence.
    static QString thirdPartyHtml();

private:
    UpdateChecker* updates;
    bool checkUpdates = true;
    QString updateServer;
    QLabel* lblAbout = nullptr;
};
