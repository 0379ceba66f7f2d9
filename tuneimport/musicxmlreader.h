#pragma once

// The MusicXML reader's parts, shared by the files that read a score (musicxmlimport.cpp), a
// measure's contents (musicxmlmeasure.cpp) and the tune of its top voice (musicxmlvoice.cpp).
// Internal to the tune importers.

#include "music/fraction.h"
#include "tuneimport/importedtune.h"

#include <QString>
#include <QXmlStreamReader>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class QIODevice;

namespace musicxml::detail {

using music::Fraction;
using tuneimport::ImportedTune;

inline constexpr int kMaxText = 256;  // characters kept of an element's text
inline constexpr int kMaxDigits = 12; // of a number in the score
inline constexpr std::size_t kMaxEntries = 400000;
// No note or measure of a tune lasts longer; a score whose does is damaged.
inline const Fraction kMaxQuarters(1024);

// A note or rest as the score has it, before a voice is chosen.
struct Entry
{
    QString voice;
    int staff = 1;
    Fraction onset; // quarter notes from the measure's start
    Fraction length;
    std::optional<int> midi; // nothing for a rest
    music::Spelling spelling;
    bool accidental = false;
    bool tieStart = false;
    bool chord = false; // sounds with the note before
};

struct RawMeasure
{
    std::vector<Entry> entries;
    Fraction length; // quarter notes: the furthest any voice reaches
    std::optional<abc::Key> key;
    std::optional<tuneimport::Meter> meter;
    bool repeatStart = false;
    bool repeatEnd = false;
    int ending = 0;
};

// "480", "-1", "0.5": an exact decimal.
std::optional<Fraction> decimal(const QString& text);

class ScoreReader
{
public:
    ScoreReader(QIODevice& device, std::string* error) : xml(&device), error(error)
    {
        // Entities may not swell a small file into a large one.
        xml.setEntityExpansionLimit(kMaxText);
    }

    std::optional<ImportedTune> run(const std::string& fallbackTitle);

private:
    bool advance();
    bool skip();
    QString text();
    template <class Child> bool children(Child child);
    bool fail(const std::string& why);

    bool readPart();
    bool readMeasure();
    bool readAttributes(RawMeasure& m);
    bool readNote(RawMeasure& m);
    bool readBarline(RawMeasure& m);
    bool readDirection();
    void noteTempo(const Fraction& perMinute);
    std::optional<ImportedTune> tuneFromPart(const std::string& title);

    QXmlStreamReader xml;
    std::string* error;
    bool failed = false;
    int depth = 0;
    std::string title;
    std::string movementTitle;
    std::optional<int> tempo;

    // The part being read.
    std::vector<RawMeasure> measures;
    Fraction divisions{1};
    Fraction position;  // quarter notes into the measure
    Fraction lastOnset; // of the last note, for the notes of a chord
    std::size_t entryCount = 0;
    bool partHasPitches = false;
};

// Calls child(name) at each child element, which must read to that element's end.
template <class Child> bool ScoreReader::children(Child child)
{
    const int level = depth;
    while (advance()) {
        if (xml.isStartElement()) {
            if (!child(xml.name()))
                return false;
        } else if (xml.isEndElement() && depth < level) {
            return true;
        }
    }
    return false;
}

} // namespace musicxml::detail
