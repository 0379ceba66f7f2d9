#pragma once

// Heat maps of how often the player was right: on the neck (a dot on each string and fret
// answered, string 1 the highest, at the top) or on piano keys (each key answered coloured).
// Red is always wrong, through yellow, to green for always right; each place says its share.

#include "widgets/pianokeysview.h"

#include <QWidget>

#include <map>
#include <optional>
#include <utility>

struct AccuracyCell
{
    int answers = 0;
    int right = 0;

    double accuracy() const { return answers > 0 ? double(right) / answers : 0.0; }
    bool operator==(const AccuracyCell&) const = default;
};

namespace accuracymap {
QColor colourFor(double accuracy);
QString percentText(const AccuracyCell& cell);
} // namespace accuracymap

class AccuracyNeck : public QWidget
{
    Q_OBJECT

public:
    explicit AccuracyNeck(QWidget* parent = nullptr);

    // Places by (string, fret); the neck shows `strings` strings and frets 0 to `frets`.
    void setPlaces(int strings, int frets, std::map<std::pair<int, int>, AccuracyCell> places);
    std::optional<AccuracyCell> place(int string, int fret) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRectF board() const;
    QPointF centreOf(int string, int fret) const;

    int stringCount = 6;
    int fretCount = 12;
    std::map<std::pair<int, int>, AccuracyCell> cells;
};

class AccuracyKeys : public PianoKeysView
{
    Q_OBJECT

public:
    explicit AccuracyKeys(QWidget* parent = nullptr);

    // Notes by MIDI number; the keys span them, whole octaves from C.
    void setNotes(std::map<int, AccuracyCell> notes);
    std::optional<AccuracyCell> note(int midi) const;

protected:
    QColor keyColour(int note) const override;
    void drawOnKey(QPainter& painter, int note, const QRectF& keyRect) const override;
    bool event(QEvent* event) override;

private:
    std::map<int, AccuracyCell> cells;
};
