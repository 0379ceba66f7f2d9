/*
 * Builds the About window: a tab with the logo, version and update status, one with the program's
 * licence and one with those of its components. The constructor creates the widgets, fills the
 * label through showAboutText() and, if the settings ask for it, starts an update check. The
 * checker's finished signal runs showAboutText() again, which rebuilds the label from the
 * checker's current status. Without a checker the window still works and leaves the status out.
 */
#include "dialogs/aboutdialog.h"

#include "dialogs/infodialogframe.h"
#include "platform/updatechecker.h"
#include "storage/appsettings.h"
#include "storage/version.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPixmap>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// The side of the square the logo is fitted into with its proportions kept: a 512 x 256 image
// becomes 128 x 64.
constexpr int kLogoSize = 128;

} // namespace

const std::vector<HelpAboutDialog::Component>& HelpAboutDialog::components()
{
    // The first string is both the section's anchor and the name of its licence text, so "SDL3"
    // needs a resource :/licenses/SDL3.txt; the second is the heading. Sections appear in this
    // order.
    static const std::vector<Component> list = {
        {"LGPL-3.0", "Qt: GNU Lesser General Public License v3"},
        {"GPL-3.0", "Qt: GNU General Public License v3"},
        {"Qt-third-party", "Third-party code in Qt"},
        {"SDL3", "SDL 3: zlib Licence"},
        {"KissFFT", "KissFFT: BSD 3-Clause Licence"},
        {"RtMidi", "RtMidi: RtMidi Licence"},
        {"FluidSynth", "FluidSynth: GNU Lesser General Public License v2.1"},
        {"fmt", "{fmt}: MIT Licence"},
        {"MuseScore_General", "MuseScore General SoundFont: MIT Licence"},
        {"Bravura", "Bravura: SIL Open Font License 1.1"},
    };
    return list;
}

HelpAboutDialog::HelpAboutDialog(UpdateChecker* checker, const AppSettings& settings,
                                 QWidget* parent)
    : QDialog(parent), updates(checker), checkUpdates(settings.checkUpdatesAtStartup),
      updateServer(QString::fromStdString(settings.updateServer))
{
    infodialog::setUpWindow(*this, tr("About"));
    resize(620, 520);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));

    auto* about = new QWidget(tabs);
    auto* logo = new QLabel(about);
    logo->setObjectName(QStringLiteral("lblLogo"));
    logo->setPixmap(
        QPixmap(QStringLiteral(":/images/logo.png"))
            .scaled(kLogoSize, kLogoSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    logo->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    lblAbout = new QLabel(about);
    lblAbout->setObjectName(QStringLiteral("lblAbout"));
    lblAbout->setTextFormat(Qt::RichText);
    lblAbout->setOpenExternalLinks(true);
    lblAbout->setWordWrap(true);
    lblAbout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto* aboutLayout = new QHBoxLayout(about);
    aboutLayout->addWidget(logo);
    aboutLayout->addWidget(lblAbout, 1);
    tabs->addTab(about, tr("About"));

    auto* licence = infodialog::page(tabs, 200);
    licence->setObjectName(QStringLiteral("txtLicence"));
    licence->setHtml(infodialog::readText(QStringLiteral(":/text/licence.html")));
    tabs->addTab(licence, tr("Licence"));

    auto* thirdParty = infodialog::page(tabs, 200);
    thirdParty->setObjectName(QStringLiteral("txtThirdParty"));
    // Web links open in the system's browser, while links to an anchor still move within the page.
    thirdParty->setOpenExternalLinks(true);
    thirdParty->setHtml(thirdPartyHtml());
    tabs->addTab(thirdParty, tr("Third-Party Licences"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addWidget(infodialog::closeButton(*this));

    showAboutText();
    if (updates) {
        connect(updates, &UpdateChecker::finished, this, &HelpAboutDialog::showAboutText);
        const auto status = updates->status();
        // A check already running or one that has given its answer is not repeated; a failed one
        // is tried again each time the window opens. The text is then rebuilt to show the status
        // check() leaves behind.
        if (checkUpdates && (status == UpdateChecker::Status::NotYetRun ||
                             status == UpdateChecker::Status::Failed)) {
            updates->check();
            showAboutText();
        }
    }
}

// Builds the whole text anew, so it can be called any number of times, but only once lblAbout
// exists.
void HelpAboutDialog::showAboutText()
{
    QString status;
    if (updates) {
        switch (updates->status()) {
        case UpdateChecker::Status::Checking:
            status = tr("Checking for updates...");
            break;
        case UpdateChecker::Status::UpToDate:
            status = tr("This is the latest version");
            break;
        case UpdateChecker::Status::UpdateAvailable:
            // Both values are put in by one arg() call: with two calls in a row, a "%2F" in the
            // encoded address would be taken for the place of the version. The version is escaped
            // because the label reads its text as HTML.
            status = tr("<a href=\"%1\">Version %2 is available</a>")
                         .arg(updates->downloadPage().toString(QUrl::FullyEncoded),
                              updates->latestVersion().toHtmlEscaped());
            break;
        // A check that has not run or has failed leaves the status empty, and its paragraph is
        // then left out.
        default:
            break;
        }
    }
    // The server is compared below with that of a default AppSettings, so changing the default
    // there also changes when the notice appears.
    QString text =
        QStringLiteral("<h1>%1</h1><p>%2</p>")
            .arg(QStringLiteral("Pelicorda"),
                 tr("Version: %1")
                     .arg(QString::fromStdString(version::displayVersion(version::kCurrent))));
    if (!status.isEmpty())
        text += QStringLiteral("<p>%1</p>").arg(status);
    // A server named by hand on this computer is worth seeing: it decides what "latest" means.
    if (updateServer != QString::fromStdString(AppSettings{}.updateServer))
        text += QStringLiteral("<p>%1</p>")
                    .arg(tr("Updates are checked at %1, not at the usual server.")
                             .arg(updateServer.toHtmlEscaped()));
    text += QStringLiteral("<p>%1</p>")
                .arg(tr("Copyright \u00A9 %1 %2")
                         .arg(QDate::currentDate().year())
                         .arg(QLatin1String(kCopyrightHolder)));
    lblAbout->setText(text);
}

QString HelpAboutDialog::thirdPartyHtml()
{
    QString html = infodialog::readText(QStringLiteral(":/licenses/thirdparty.html"));
    for (const Component& c : components()) {
        // The licence text is escaped, since a "<" in it would be read as a tag, and pre-wrap
        // keeps its line breaks while folding long lines. Headings go in as they are, so one with
        // "&" or "<" must be written as HTML. The single arg() call also leaves any "%1" inside a
        // licence text alone.
        html += QStringLiteral("<hr><h4><a name=\"%1\"></a>%2</h4><pre style=\"white-space: "
                               "pre-wrap;\">%3</pre><p><a "
                               "href=\"#top\">Back to top</a></p>")
                    .arg(QLatin1String(c.stem), QLatin1String(c.title),
                         infodialog::readText(
                             QStringLiteral(":/licenses/%1.txt").arg(QLatin1String(c.stem)))
                             .toHtmlEscaped());
    }
    return html;
}
