#pragma once

// The best score of every kind of scored session, and the step-by-step levels passed for every
// instrument, key, scale and box, in the settings store's "HighScores" and "StepByStep"
// groups of the store each call is handed; nothing is cached. GUI thread only.

#include "games/gameoptions.h"
#include "games/gamemode.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

class QSettings;
struct AppSettings;
struct QuestionScope;

struct HighScoreKey
{
    int mode = 0;
    int modeOption = 0;
    int sessionType = 0;
    int sessionOption = 0;
    int keySignature = 0;
    int scale = 0;
    int instrument = 0;
    int boxLow = 0;
    int boxHigh = 0;

    bool operator==(const HighScoreKey&) const = default;
};

struct LevelProgressKey
{
    int instrument = 0;
    int keySignature = 0;
    int scale = 0;
    int boxLow = 0;
    int boxHigh = 0;

    bool operator==(const LevelProgressKey&) const = default;
};

namespace highscores {

// The number that tells a mode's options apart in a high-score key; 0 for a mode without any.
int modeOption(GameMode mode, const GameOptions& options);
// The 32-bit FNV-1a hash of a tune's id, as its mode option reads it.
std::uint32_t tuneHash(const std::string& tuneId);

// The key of a session played with this setup: the key, scale and box count where the mode
// uses them.
HighScoreKey keyOf(const AppSettings& setup);
QString settingsName(const HighScoreKey& key);
std::optional<int> best(QSettings& store, const HighScoreKey& key);
// (new best, the previous best); a score that beats nothing (0 or less at first) is not kept.
std::pair<bool, std::optional<int>> record(QSettings& store, const HighScoreKey& key, int score);
int countForInstrument(QSettings& store, int id);
int removeInstrument(QSettings& store, int id);
int countForMelody(QSettings& store, const std::string& tuneId);
int removeMelody(QSettings& store, const std::string& tuneId);

} // namespace highscores

namespace levelprogress {

// Levels are kept per instrument and per key, scale and box.
LevelProgressKey keyOf(int instrument, const QuestionScope& scope);
QString settingsName(const LevelProgressKey& key);
int levelsPassed(QSettings& store, const LevelProgressKey& key);
// Fewer than 1 removes the entry.
void setLevelsPassed(QSettings& store, const LevelProgressKey& key, int levels);
int countForInstrument(QSettings& store, int id);
int removeInstrument(QSettings& store, int id);

} // namespace levelprogress
