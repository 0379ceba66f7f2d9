// Carrying the store to another computer: what travels, what stays, and files that must not
// be taken in.

#include "storage/settingstransfer.h"

#include "storage/appsettings.h"
#include "storage/highscores.h"
#include "storage/instruments.h"
#include "storage/melodies.h"
#include "storage/preset.h"

#include "testsettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

namespace st = settingstransfer;

constexpr auto kTune = "X:1\nT:Carried Over\nM:4/4\nL:1/4\nK:G\nGABc|d4|]\n";

class SettingsTransfer : public ::testing::Test
{
protected:
    void SetUp() override { testsupport::resetStoredSettings(); }
    void TearDown() override { testsupport::resetStoredSettings(); }

    QString path(const char* name) const { return folder.filePath(QLatin1String(name)); }

    QString writeFile(const char* name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    QTemporaryDir folder;
};

TEST_F(SettingsTransfer, LocalKeysAreTheExactNamesAndGroups)
{
    for (const char* key :
         {"UseMidiInput", "UseXWayland", "DesktopEntryOffered", "audio/deviceName",
          "midi/deviceName", "InstrumentInputs/1000/device", "window/geometry",
          "ComputerKeyboard/position", "WhatsNew/LastVersion", "PelicordaExport/Format"})
        EXPECT_TRUE(st::isLocal(QLatin1String(key))) << key;
    // Only the exact group counts: a group whose name merely begins like a local one travels.
    for (const char* key : {"windows/x", "window", "audioX/y", "Audio/deviceName", "useMidiInput",
                            "UseMidiInputs", "GameMode", "Instruments/1/name"})
        EXPECT_FALSE(st::isLocal(QLatin1String(key))) << key;
}

// A player's whole store, exported, then imported into a fresh home: everything of the player
// comes back, nothing of the other computer travels, and the new home keeps its own devices.
TEST_F(SettingsTransfer, AnExportImportedOnAFreshHomeBringsBackEverythingButThisComputersKeys)
{
    Instruments instruments = testsupport::storedInstruments();
    InstrumentTuning bass = instruments.byId(kInstrumentTuning().front().id);
    bass.name = "Five-string";
    const int bassId = instruments.addUserInstrument(testsupport::store(), bass);
    Preset presets(testsupport::store(), instruments);
    const PresetKey presetKey{2, music::ScaleType::Major, bassId};
    ASSERT_TRUE(presets.addBox(presetKey, music::Box{"Low box", 40, 55, false}));
    presets.write();
    const std::string tuneId =
        melodies::addUser(testsupport::store(), UserMelody{"", "", kTune, std::nullopt});
    const HighScoreKey scoreKey{5, 3, 1, 10, 2, 0, bassId, 40, 55};
    highscores::record(testsupport::store(), scoreKey, 1234);
    const LevelProgressKey levelKey{bassId, 2, 0, 40, 55};
    levelprogress::setLevelsPassed(testsupport::store(), levelKey, 4);
    AppSettings choices;
    choices.gameMode = GameMode::Melodies;
    choices.audioDeviceName = "USB Microphone";
    choices.useMidiInput = true;
    QSettings store;
    writeAppSettings(store, choices);
    store.setValue("window/x", 120);
    store.setValue("windows/x", 7);
    store.setValue("WhatsNew/LastVersion", "3.001");

    const QString file = path("carried.ini");
    ASSERT_EQ(st::exportTo(store, file, "3.001"), st::kOk);
    const QSettings exported(file, QSettings::IniFormat);
    EXPECT_EQ(exported.value("PelicordaExport/Format").toInt(), 1);
    EXPECT_EQ(exported.value("PelicordaExport/AppVersion").toString(), "3.001");
    for (const QString& key : exported.allKeys()) {
        EXPECT_TRUE(!st::isLocal(key) || key.startsWith("PelicordaExport/")) << key.toStdString();
        // Every key a player's store holds is one an import keeps.
        EXPECT_TRUE(st::isKnown(key) || key == "windows/x" || key.startsWith("PelicordaExport/"))
            << key.toStdString();
    }
    EXPECT_EQ(exported.value("windows/x").toInt(), 7);

    // The fresh home: its own devices and window, and a key the export does not hold.
    testsupport::resetStoredSettings();
    store.setValue("audio/deviceName", "Built-in Audio");
    store.setValue("UseMidiInput", false);
    store.setValue("window/x", 300);
    store.setValue("UserMelodiesNextId", 99);
    store.setValue("Stale/key", 1);

    st::ImportReport report;
    ASSERT_EQ(st::importFrom(file, store, &report), st::kOk);
    EXPECT_EQ(report.appVersion, "3.001");
    EXPECT_EQ(report.leftOut, 0);
    EXPECT_EQ(report.unknown, 1) << "windows/x is no key of the program's";
    EXPECT_FALSE(store.contains("windows/x"));
    EXPECT_FALSE(store.contains("Stale/key"));
    EXPECT_FALSE(store.contains("PelicordaExport/Format"));
    EXPECT_EQ(store.value("audio/deviceName").toString(), "Built-in Audio");
    EXPECT_FALSE(store.value("UseMidiInput").toBool());
    EXPECT_EQ(store.value("window/x").toInt(), 300);

    // What the next start reads.
    const Instruments restarted = testsupport::storedInstruments();
    ASSERT_NE(restarted.find(bassId), nullptr);
    EXPECT_EQ(restarted.byId(bassId).name, "Five-string");
    EXPECT_EQ(Preset(testsupport::store(), restarted).getBoxes(presetKey).size(), 1u);
    const auto tunes = melodies::loadUser(testsupport::store());
    ASSERT_EQ(tunes.size(), 1u);
    EXPECT_EQ(tunes.front().id, tuneId);
    EXPECT_EQ(highscores::best(testsupport::store(), scoreKey), 1234);
    EXPECT_EQ(levelprogress::levelsPassed(testsupport::store(), levelKey), 4);
    AppSettings restored;
    readAppSettings(store, restored);
    EXPECT_EQ(restored.gameMode, GameMode::Melodies);
    EXPECT_EQ(restored.audioDeviceName, "Built-in Audio");
}

// Files refused before anything is touched: the store keeps every key it had.
TEST_F(SettingsTransfer, FilesThatAreNotAWholeExportOfThisFormatAreRefusedAndTheStoreKeptAsItWas)
{
    QSettings source;
    source.setValue("GameMode", 3);
    // Groups are written in order of their names, so the cut loses the last of UserMelodies
    // and keeps the export's marker.
    for (int i = 0; i < 50; ++i)
        source.setValue(QStringLiteral("UserMelodies/entry%1").arg(i), i);
    ASSERT_EQ(st::exportTo(source, path("whole.ini"), "3.001"), st::kOk);
    QFile whole(path("whole.ini"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();

    QByteArray binary(4096, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>((i * 37) & 0xff);
    QByteArray manyKeys = "[PelicordaExport]\nFormat=1\n[Flood]\n";
    for (int i = 0; i <= st::kMaxKeys; ++i)
        manyKeys += "k" + QByteArray::number(i) + "=1\n";

    const struct
    {
        const char* name;
        QString file;
        int expected;
    } cases[] = {
        {"missing", path("nothing-here.ini"), st::kUnreadable},
        {"a folder", folder.path(), st::kUnreadable},
        {"cut short", writeFile("cut.ini", bytes.left(bytes.size() - 40)), st::kUnreadable},
        {"binary", writeFile("binary.ini", binary), st::kNotAnExport},
        {"empty", writeFile("empty.ini", ""), st::kNotAnExport},
        {"format not a number", writeFile("abc.ini", "[PelicordaExport]\nFormat=abc\nGameMode=1\n"),
         st::kNotAnExport},
        {"format zero", writeFile("zero.ini", "[PelicordaExport]\nFormat=0\n"), st::kNotAnExport},
        {"newer format", writeFile("newer.ini", "[PelicordaExport]\nFormat=2\n"), st::kNewerFormat},
        {"too many keys", writeFile("flood.ini", manyKeys), st::kUnreadable},
        {"a key too long",
         writeFile("longkey.ini",
                   "[PelicordaExport]\nFormat=1\n[G]\n" + QByteArray(600, 'k') + "=1\n"),
         st::kUnreadable},
    };
    QSettings target;
    target.clear();
    target.setValue("GameMode", 5);
    target.setValue("audio/deviceName", "Mic");
    for (const auto& c : cases) {
        EXPECT_EQ(st::check(c.file, testsupport::store()), c.expected) << c.name;
        EXPECT_EQ(st::importFrom(c.file, target), c.expected) << c.name;
        EXPECT_EQ(target.allKeys().size(), 2) << c.name;
        EXPECT_EQ(target.value("GameMode").toInt(), 5) << c.name;
    }
    EXPECT_EQ(st::check(whole.fileName(), testsupport::store()), st::kOk);
}

// A file made by hand to do harm: typed values are left out, a huge array count is cut to the
// entries present (a reader would otherwise loop two billion times), and what the values say is
// judged again by the store's readers, which skip or clamp it.
TEST_F(SettingsTransfer, HostileValuesAreLeftOutOrCutAndTheReadersKeepToTheirRanges)
{
    const QString file = writeFile(
        "hostile.ini",
        "[PelicordaExport]\nFormat=1\nAppVersion=9.999\n"
        "[General]\nGameMode=2147483647\nSoundEffectVolume=1e308\nUseGuitarNotation=maybe\n"
        "Planted=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x10QVariantMap\\0\\0\\0\\0)\n"
        "Blob=@ByteArray(\\xff\\xfe)\nUnknown%20Key=whatever\n"
        "[Session]\nSetSize=-5\nTimeLimitMs=abc\n"
        "[Instruments]\nsize=2000000000\n1\\id=1000\n1\\name=Huge\n1\\type=0\n"
        "1\\strings=\"40,45\"\n1\\maxFret=99999999\n"
        "2\\id=1001\n2\\name=Fine\n2\\type=0\n2\\strings=\"40,45\"\n2\\maxFret=12\n"
        "[UserMelodies]\nsize=2000000000\n1\\id=user:1\n1\\abc=\"X:1\\nK:C\\nC\"\n");
    QSettings store;
    store.setValue("audio/deviceName", "Mic");
    st::ImportReport report;
    ASSERT_EQ(st::importFrom(file, store, &report), st::kOk);
    EXPECT_EQ(report.appVersion, "9.999");
    EXPECT_EQ(report.leftOut, 2);
    EXPECT_EQ(report.arraysCut, 2);
    EXPECT_EQ(report.unknown, 1);
    EXPECT_FALSE(store.contains("Planted"));
    EXPECT_FALSE(store.contains("Blob"));
    EXPECT_FALSE(store.contains("Unknown Key"));
    EXPECT_EQ(store.value("Instruments/size").toInt(), 2);
    EXPECT_EQ(store.value("UserMelodies/size").toInt(), 1);
    EXPECT_EQ(store.value("audio/deviceName").toString(), "Mic");

    AppSettings read;
    readAppSettings(store, read);
    const AppSettings defaults;
    EXPECT_EQ(read.gameMode, defaults.gameMode);
    EXPECT_GE(read.soundEffectVolume, 0.0f);
    EXPECT_LE(read.soundEffectVolume, 1.0f);
    EXPECT_EQ(read.useGuitarNotation, defaults.useGuitarNotation);
    EXPECT_GE(read.sessionOptions.setSize, kMinSetSize);
    const Instruments restarted = testsupport::storedInstruments();
    EXPECT_EQ(restarted.find(1000), nullptr);
    ASSERT_NE(restarted.find(1001), nullptr);
    EXPECT_EQ(melodies::loadUser(testsupport::store()).size(), 1u);
}

// A file of 100,000 keys the program does not know was kept whole in the store, and every
// start read them all (849 ms instead of about 80). They are left out, and counted.
TEST_F(SettingsTransfer, KeysTheProgramDoesNotKnowAreLeftOutAndCounted)
{
    QByteArray text = "[PelicordaExport]\nFormat=1\n[General]\nGameMode=3\n[Planted]\n";
    for (int i = 0; i < 100000; ++i)
        text += "k" + QByteArray::number(i) + "=1\n";
    const QString file = writeFile("planted.ini", text);
    QSettings store;
    st::ImportReport report;
    ASSERT_EQ(st::importFrom(file, store, &report), st::kOk);
    EXPECT_EQ(report.unknown, 100000);
    EXPECT_EQ(store.value("GameMode").toInt(), 3) << "what the program knows is imported";
    EXPECT_TRUE(store.childGroups().filter("Planted").isEmpty());
}

} // namespace

// The update server decides whom the program trusts: a file from elsewhere that named one was
// imported, and the restarted program then showed "Pelicorda 9.000 is available" from it.
TEST_F(SettingsTransfer, TheUpdateServerNeverTravelsInEitherForm)
{
    QSettings store;
    store.setValue(QStringLiteral("Updates/Server"), QStringLiteral("https://mine.example"));
    store.setValue(QStringLiteral("GameMode"), 3);
    store.sync();
    ASSERT_EQ(st::exportTo(store, path("out.ini"), QStringLiteral("3.001")), st::kOk);
    EXPECT_FALSE(QSettings(path("out.ini"), QSettings::IniFormat)
                     .contains(QStringLiteral("Updates/Server")));

    const QByteArray header = "[PelicordaExport]\nFormat=1\nAppVersion=3.001\n\n";
    for (const QByteArray& form :
         {QByteArray("[Updates]\nServer=http://evil.example\n"),
          QByteArray("[General]\nUpdates/Server=http://evil.example\n"),
          QByteArray("[General]\nUpdates\\Server=http://evil.example\n")}) {
        const QString file = writeFile("hostile.ini", header + form);
        ASSERT_EQ(st::importFrom(file, store), st::kOk) << form.constData();
        EXPECT_EQ(store.value(QStringLiteral("Updates/Server")).toString(), "https://mine.example")
            << form.constData();
        QFile::remove(file);
    }
}

// Exporting onto the store's own file left only the export's marker keys: every instrument,
// tune and score was gone at the next start. However the path is written, it is refused.
TEST_F(SettingsTransfer, TheStoresOwnFileIsNeverExportedOntoOrImportedFrom)
{
    QSettings store;
    store.setValue(QStringLiteral("GameMode"), 3);
    store.setValue(QStringLiteral("UserMelodies/1/abc"), QString::fromLatin1(kTune));
    store.setValue(QStringLiteral("UserMelodies/size"), 1);
    store.sync();
    const QString own = store.fileName();
    const QFileInfo info(own);
    ASSERT_TRUE(QFile::link(own, path("link.ini")));
    ASSERT_EQ(
        ::link(QFile::encodeName(own).constData(), QFile::encodeName(path("hard.ini")).constData()),
        0);
    const QString dotted = info.absolutePath() + QStringLiteral("/../") + info.dir().dirName() +
                           QLatin1Char('/') + info.fileName();
    const QByteArray before = [&] {
        QFile file(own);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    for (const QString& same : {own, path("link.ini"), path("hard.ini"), dotted}) {
        EXPECT_EQ(st::exportTo(store, same, QStringLiteral("3.001")), st::kIsTheStore)
            << same.toStdString();
        EXPECT_EQ(st::check(same, testsupport::store()), st::kIsTheStore) << same.toStdString();
        EXPECT_EQ(st::importFrom(same, store), st::kIsTheStore) << same.toStdString();
    }
    QFile file(own);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before) << "the store is untouched";
    EXPECT_EQ(store.value(QStringLiteral("GameMode")).toInt(), 3);
}
