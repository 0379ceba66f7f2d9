// Real-world tunes through the library's add path: about a thousand folk tunes from the
// Nottingham Music Database, beside the project when present.

#include "games/melodiesgame.h"
#include "storage/melodies.h"
#include "tuneimport/tuneimport.h"

#include "testsettings.h"
#include "tunefiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

namespace {

// The tunes of a collection, each from its X: line.
std::vector<std::string> tunesOf(const std::filesystem::path& file)
{
    // A file that cannot be opened gives no lines and so an empty list; the counts at the end of
    // the test that adds the tunes are what notice it.
    std::ifstream in(file);
    std::vector<std::string> tunes;
    std::string line;
    while (std::getline(in, line)) {
        // The search may match at position 0 only, so an "X:" further along a line starts no new
        // tune.
        if (line.rfind("X:", 0) == 0)
            tunes.emplace_back();
        // Lines before the first X: line belong to no tune and are dropped.
        if (!tunes.empty())
            tunes.back() += line + "\n";
    }
    return tunes;
}

} // namespace

TEST(Nottingham, EveryTuneCanBeAddedAndThoseThatReadPlayToTheirLastNote)
{
    const std::filesystem::path folder = PELICORDA_NOTTINGHAM;
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no tune collection at " << folder;
    // `added` counts the texts handed to the store, `played` those that came back as a melody and
    // were played.
    int added = 0, played = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".abc")
            continue;
        // Each file starts from a clean store, so the loop over the stored tunes below meets this
        // file's tunes only and counts none twice.
        testsupport::resetStoredSettings();
        for (const std::string& text : tunesOf(entry.path())) {
            melodies::addUser(testsupport::store(), {"", "", text, std::nullopt});
            ++added;
        }
        // The tunes are read back from the store, not taken from the text at hand, so saving and
        // loading are tested on the way.
        for (const UserMelody& stored : melodies::loadUser(testsupport::store())) {
            const auto melody = melodies::toMelody(stored);
            // A tune that does not read is passed over here; the bound on `played` at the end
            // limits how many may be.
            if (!melody)
                continue;
            GameOptions options;
            options.melodyTune = stored.id;
            MelodiesGame game({*melody});
            game.setOptions(options);
            const Question q = game.nextQuestion({0, music::ScaleType::Major, 40, 88});
            ASSERT_EQ(q.notes.size(), melody->tune.notes.size()) << melody->tune.title;
            // A tune without notes never enters the loop, keeps this value and fails the check for
            // Completed.
            AnswerResult last = AnswerResult::Ignored;
            for (const auto& note : q.notes) {
                game.releaseHeldNote();
                last = game.answer(note);
            }
            EXPECT_EQ(last, AnswerResult::Completed)
                << entry.path().filename() << ": " << melody->tune.title;
            ++played;
        }
    }
    // With a folder that holds no .abc files the loops check nothing, and these two bounds are
    // what fails.
    EXPECT_GT(added, 900);
    EXPECT_GT(played, 900) << "of " << added;
    testsupport::resetStoredSettings();
}

// Every tune written out as a MIDI file and as a MusicXML score by writers that know nothing of
// the importer, then imported: the pitches must come back in every tune, and the lengths in
// nearly all (a MIDI file rounds lengths to its ticks, so a tuplet of eleven cannot survive).
TEST(Nottingham, EveryTuneComesBackFromMidiAndMusicXml)
{
    const std::filesystem::path folder = PELICORDA_NOTTINGHAM;
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no tune collection at " << folder;
    QTemporaryDir dir;
    struct Format
    {
        const char* name;
        const char* file;
        // Returns the whole file as bytes, which for MIDI include zeros.
        std::function<std::string(const abc::Tune&)> write;
        // "file name: title" of each tune whose times came back different, gathered over the whole
        // run.
        std::vector<std::string> lengthsDiffer;
    };
    Format formats[] = {{"MIDI", "tune.mid", testtunes::midiFileFor, {}},
                        {"MusicXML", "tune.musicxml", testtunes::musicXmlFor, {}}};
    int tunes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".abc")
            continue;
        for (const std::string& text : tunesOf(entry.path())) {
            const abc::ParseResult original = abc::parse(text);
            if (original.tunes.empty())
                continue;
            // This refers into `original`, which must outlive every use of the tune below.
            const abc::Tune& tune = original.tunes.front();
            ++tunes;
            for (Format& format : formats) {
                const QString path = dir.filePath(QString::fromLatin1(format.file));
                QFile file(path);
                // Both formats reuse one path for each tune, so a shorter file must not keep the
                // tail of a longer one before it.
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                const std::string bytes = format.write(tune);
                file.write(bytes.data(), qint64(bytes.size()));
                // The importer opens the file by its path, so the bytes must have left the buffer
                // first.
                file.close();
                std::string error;
                const std::string abcText =
                    tuneimport::toAbc(QFile::encodeName(path).toStdString(), &error);
                ASSERT_FALSE(abcText.empty()) << format.name << ", " << tune.title << ": " << error;
                const abc::ParseResult back = abc::parse(abcText);
                ASSERT_EQ(back.tunes.size(), 1u) << abcText;
                EXPECT_EQ(back.tunes.front().notes, tune.notes)
                    << format.name << ", " << entry.path().filename() << ": " << tune.title;
                const auto& times = back.tunes.front().times;
                // The sizes are compared first because the loop indexes both lists; it stops at
                // the first pair that differs.
                bool same = times.size() == tune.times.size();
                for (std::size_t i = 0; same && i < times.size(); ++i)
                    same = std::abs(times[i].first - tune.times[i].first) < 1e-9 &&
                           std::abs(times[i].second - tune.times[i].second) < 1e-9;
                // A difference in length is noted, not failed, since a few are allowed.
                if (!same)
                    format.lengthsDiffer.push_back(entry.path().filename().string() + ": " +
                                                   tune.title);
            }
        }
    }
    EXPECT_GT(tunes, 900);
    for (const Format& format : formats) {
        std::cout << format.name << ": lengths differ in " << format.lengthsDiffer.size() << " of "
                  << tunes << " tunes\n";
        // The names are printed before the bound is checked, so a failing run shows which tunes to
        // look at.
        for (const std::string& which : format.lengthsDiffer)
            std::cout << "  " << which << "\n";
        // Two in a hundred may differ: of 1000 tunes, 20 pass and 21 fail.
        EXPECT_LE(format.lengthsDiffer.size(), tunes * 0.02) << format.name;
    }
}
