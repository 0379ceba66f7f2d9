#pragma once

// Every choice the user makes, in one record, and its place in the settings store. Plain data:
// the main window owns the record, reads it from the store at start-up and writes it back at
// close; dialogs edit a copy and hand it back.

#include "games/gamemode.h"
#include "games/gameoptions.h"
#include "games/sessiontypes.h"
#include "music/box.h"
#include "music/scale.h"

#include <map>
#include <string>

class QSettings;

enum class ColourTheme
{
    Light,
    Dark
};

// The Mini MIDI Player's own choices, which it keeps from one opening to the next.
struct MidiPlayerChoices
{
    int program = 0;
    int bank = 0;
    int volumeBoost = 0;
    bool chords = false;
    int splitNote = 60;
    bool chordSevenths = false;
    int bpm = 80;
    std::string timeSignature = "4/4";

    bool operator==(const MidiPlayerChoices&) const = default;
};

struct AppSettings
{
    std::string audioDeviceName; // empty: the system's default recording device
    bool useMidiInput = false;
    std::string midiDeviceName;
    // The program's sounds do not reach the microphone: it is listened to while they play.
    bool useHeadphones = false;
    bool useGuitarNotation = true;
    bool fretboardView = false;
    bool nameStrings = true;
    bool showScale = false;
    bool showScaleIntervals = true;
    int keyFifths = 0;
    int instrumentId = 0;
    music::ScaleType scaleType = music::ScaleType::Major;
    GameMode gameMode = kDefaultGameMode;
    GameOptions gameOptions;
    SessionType sessionType = SessionType::Endless;
    SessionOptions sessionOptions;
    std::string configDir;
    float soundEffectVolume = 1.0f;
    music::Box box;
    bool showQuestionNoteName = false; // restored as true when absent
    bool showTuningFeedback = true;
    bool keepTonic = true;
    MidiPlayerChoices midiPlayer;
    // The tempo each tune was last played in time at, in percent, by the tune's identifier
    // (empty: a random tune).
    std::map<std::string, int> tuneTempos;
    bool useXWayland = false;
    bool desktopEntryOffered = false;
    bool showGettingStarted = true;
    bool checkUpdatesAtStartup = true;
    // The site the update check asks; read, never written, so a later default reaches everyone
    // who has not named a server of their own.
    std::string updateServer = "https://pelicorda.app";

    bool operator==(const AppSettings&) const = default;
};

// Reads every key of the record from the store; a missing key gives its default and a stored
// value out of range is brought back into range. Key, scale, instrument and box come from the
// presets, not from here.
void readAppSettings(const QSettings& store, AppSettings& settings);

// Writes every key of the record, in the order the program has always written them.
void writeAppSettings(QSettings& store, const AppSettings& settings);

// The box used when no preset is stored.
music::Box defaultBox();
