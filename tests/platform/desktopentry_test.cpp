// The AppImage's menu entry: its text, whose files it may touch, and its states.

#include "platform/desktopentry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

namespace de = desktopentry;

// A file that cannot be opened reads as an empty string, so comparing with an expected text fails
// instead of stopping the test.
QString read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Creates the parent folders first, because QFile does not. A failed assertion leaves only this
// function, and the file is flushed and closed on return, so the next call sees the full text.
void write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

struct DesktopEntry : ::testing::Test
{
    // A new folder for each test, deleted with the fixture, so the user's real menu entries are
    // never touched.
    QTemporaryDir home;
    QString icon;

    void SetUp() override
    {
        icon = home.filePath("source.png");
        write(icon, "\x89PNG fake");
    }
};

TEST_F(DesktopEntry, PathsAreQuotedAndEscapedForTheExecLine)
{
    // Two layers of escaping apply. Quoting puts a backslash before $, ", ` and \, and the value
    // syntax then doubles each backslash, so $ ends up behind two and a lone backslash becomes
    // four. A percent sign is doubled, because it introduces a field code.
    EXPECT_EQ(de::execArgument("/home/me/My $Apps/100% Pelicorda.AppImage"),
              "\"/home/me/My \\\\$Apps/100%% Pelicorda.AppImage\"");
    EXPECT_EQ(de::execArgument("/a/\"q\"`b`\\c"), "\"/a/\\\\\"q\\\\\"\\\\`b\\\\`\\\\\\\\c\"");
    EXPECT_EQ(de::escapeValue(" lead\\ing"), "\\slead\\\\ing");
    EXPECT_FALSE(de::isUsablePath(""));
    EXPECT_FALSE(de::isUsablePath("/tmp/a\nb"));
    EXPECT_TRUE(de::isUsablePath("/tmp/Pelicorda ñ.AppImage"));
    const QString text = de::contents("/opt/P.AppImage", "/icons/p.png");
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\nType=Application\nName=Pelicorda\n"));
    EXPECT_TRUE(
        text.contains("\nExec=\"/opt/P.AppImage\"\nTryExec=/opt/P.AppImage\nIcon=/icons/p.png\n"));
    EXPECT_TRUE(text.endsWith("StartupWMClass=pelicorda\nX-Pelicorda-AppImage=true\n"));
    EXPECT_TRUE(de::isOurs(text));
    // The marker counts only as an entry of its own, not inside a comment.
    EXPECT_FALSE(de::isOurs("[Desktop Entry]\n# X-Pelicorda-AppImage=true\n"));
}

TEST_F(DesktopEntry, InstallMovesAndRemoveGoThroughTheStates)
{
    // Neither this folder nor the AppImage exists yet: install has to create the folder, and the
    // state is judged from the entry's text.
    const QString data = home.filePath("share");
    const QString appImage = home.filePath("Pelicorda.AppImage");
    EXPECT_EQ(de::state(data, appImage), de::kNone);
    ASSERT_TRUE(de::install(data, appImage, icon));
    EXPECT_EQ(de::state(data, appImage), de::kCurrent);
    // The lone 0x89 byte is not valid UTF-8, but both sides are decoded in the same way, so they
    // still match.
    EXPECT_EQ(read(de::iconFilePath(data)), "\x89PNG fake");
    EXPECT_EQ(read(de::desktopFilePath(data)), de::contents(appImage, de::iconFilePath(data)));

    // Moved: the entry no longer says where it is.
    const QString moved = home.filePath("Apps/Pelicorda.AppImage");
    EXPECT_EQ(de::state(data, moved), de::kOutdated);
    ASSERT_TRUE(de::install(data, moved, icon));
    EXPECT_EQ(de::state(data, moved), de::kCurrent);
    QFile::remove(de::iconFilePath(data));
    // The text still matches here; the missing icon alone makes the entry outdated.
    EXPECT_EQ(de::state(data, moved), de::kOutdated);

    ASSERT_TRUE(de::remove(data));
    EXPECT_FALSE(QFile::exists(de::desktopFilePath(data)));
    EXPECT_FALSE(QFile::exists(de::iconFilePath(data)));
    EXPECT_EQ(de::state(data, moved), de::kNone);
    EXPECT_TRUE(de::remove(data)); // nothing left to remove is no failure

    EXPECT_FALSE(de::install(data, moved, home.filePath("missing.png")));
    EXPECT_FALSE(de::install(data, "", icon));
    EXPECT_FALSE(QFile::exists(de::desktopFilePath(data)));
}

TEST_F(DesktopEntry, OtherPeoplesEntriesAreNeverReplacedOrRemoved)
{
    const QString data = home.filePath("share");
    const QString appImage = home.filePath("Pelicorda.AppImage");
    // Another integration tool's entry for the same file.
    write(data + "/applications/appimagekit-pelicorda.desktop",
          "[Desktop Entry]\nExec=" + appImage.toUtf8() + "\n");
    EXPECT_EQ(de::state(data, appImage), de::kElsewhere);

    // A file at our path without our marker.
    const QByteArray theirs = "[Desktop Entry]\nName=Someone else's\n";
    write(de::desktopFilePath(data), theirs);
    // The other tool's entry is still there, but a foreign file at our own path takes precedence,
    // as it is what blocks an install.
    EXPECT_EQ(de::state(data, appImage), de::kNotOurs);
    EXPECT_FALSE(de::install(data, appImage, icon));
    EXPECT_FALSE(de::remove(data));
    EXPECT_EQ(read(de::desktopFilePath(data)), QString::fromUtf8(theirs));
}

} // namespace
