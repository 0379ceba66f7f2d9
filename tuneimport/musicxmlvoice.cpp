// The tune a part's measures hold: its top voice, with the repeats closed and the gaps filled.

#include "tuneimport/musicxmlreader.h"

#include <algorithm>
#include <map>

namespace musicxml::detail {

std::optional<ImportedTune> ScoreReader::tuneFromPart(const std::string& name)
{
    // The top voice of the top staff: the one there whose notes lie highest on average.
    int topStaff = 1 << 30;
    for (const auto& m : measures)
        for (const auto& e : m.entries)
            if (e.midi)
                topStaff = std::min(topStaff, e.staff);
    std::map<QString, std::pair<double, int>> pitchSums;
    for (const auto& m : measures)
        for (const auto& e : m.entries)
            if (e.midi && e.staff == topStaff) {
                pitchSums[e.voice].first += *e.midi;
                pitchSums[e.voice].second += 1;
            }
    QString voice;
    double highest = -1.0;
    for (const auto& [v, sum] : pitchSums)
        if (sum.first / sum.second > highest) {
            highest = sum.first / sum.second;
            voice = v;
        }

    ImportedTune tune;
    tune.title = name;
    tune.tempo = tempo;
    // Each repeat that is closed without being opened goes back to the start, or to the end of
    // the repeat before it.
    std::size_t sectionStart = 0;
    bool open = false;
    for (std::size_t i = 0; i < measures.size(); ++i) {
        if (measures[i].repeatStart)
            open = true;
        if (measures[i].repeatEnd) {
            if (!open && sectionStart < measures.size())
                measures[sectionStart].repeatStart = true;
            open = false;
            sectionStart = i + 1;
        }
    }

    bool first = true;
    for (const RawMeasure& raw : measures) {
        tuneimport::Measure m;
        if (first) {
            tune.key = raw.key.value_or(abc::Key{});
            tune.meter = raw.meter.value_or(tuneimport::Meter{});
        } else {
            m.key = raw.key;
            m.meter = raw.meter;
        }
        first = false;
        m.repeatStart = raw.repeatStart;
        m.repeatEnd = raw.repeatEnd;
        m.ending = raw.ending;
        // The voice's notes by onset, the top one of each chord, gaps filled with rests.
        std::vector<const Entry*> mine;
        for (const Entry& e : raw.entries)
            if (e.voice == voice && e.staff == topStaff)
                mine.push_back(&e);
        std::stable_sort(mine.begin(), mine.end(),
                         [](const Entry* a, const Entry* b) { return a->onset < b->onset; });
        Fraction cursor;
        for (std::size_t i = 0; i < mine.size(); ++i) {
            const Entry* e = mine[i];
            while (i + 1 < mine.size() && mine[i + 1]->onset == e->onset) {
                ++i;
                if (mine[i]->midi && (!e->midi || *mine[i]->midi > *e->midi))
                    e = mine[i]; // the top note of a chord
            }
            if (e->onset > cursor)
                m.sounds.push_back(
                    {std::nullopt, std::nullopt, false, (e->onset - cursor) / Fraction(4), false});
            const Fraction start = std::max(cursor, e->onset);
            const Fraction end = e->onset + e->length;
            if (end <= start)
                continue;
            tuneimport::Sound s;
            s.midi = e->midi;
            if (e->midi)
                s.spelling = e->spelling;
            s.showAccidental = e->accidental;
            s.length = (end - start) / Fraction(4);
            s.tiedToNext = e->tieStart;
            m.sounds.push_back(s);
            cursor = end;
        }
        if (raw.length > cursor)
            m.sounds.push_back(
                {std::nullopt, std::nullopt, false, (raw.length - cursor) / Fraction(4), false});
        tune.measures.push_back(std::move(m));
    }
    return tune;
}

} // namespace musicxml::detail
