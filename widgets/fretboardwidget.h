#pragma once

// A guitar or bass neck seen from the player's side: the highest string at the top, the nut at
// the left with the open strings' names, frets, inlays and fret numbers; the box as a shaded
// band, the scale's notes as rings, the notes played as dots, and the answer. It draws what it
// is told; the positions come from the fretboard guide through the window.

#include "music/fretboard.h"
#include "storage/appsettings.h" // ColourTheme

#include <QColor>
#include <QWidget>

#include <optional>
#include <vector>

class FretboardWidget : public QWidget
{
    Q_OBJECT

public:
    struct ScaleNote
    {
        std::vector<fretboard::Position> positions;
        QString name;
        bool root = false;
    };
    struct Marked
    {
        std::vector<fretboard::Position> positions;
        QString label;
        QColor colour;
    };
    static constexpr double kLeastStringSpacing = 12.0; // pixels
    // A neck's strings at their widest lie this far apart for a fret's width.
    static constexpr double kMostSpacingPerFret = 0.55;

    // Where things are drawn, from the widget's size and font.
    struct Layout
    {
        double top = 0;     // the message band's height
        double left = 0;    // x0: the margin for the string names
        double fret = 0;    // width of one fret
        double nut = 0;     // x of the nut
        double spacing = 0; // between strings
        double highest = 0; // y of the highest string
        int strings = 0;

        double x(int fretNumber) const;
        double y(int string) const; // string 0 is the lowest, drawn at the bottom
    };

    explicit FretboardWidget(QWidget* parent = nullptr);

    void setNeck(const fretboard::Neck& neck, int keySignature);
    void setBoxFrets(std::optional<fretboard::FretRange> frets);
    void setScaleMap(std::vector<ScaleNote> notes);
    void addPlayedNote(const std::vector<fretboard::Position>& positions, const QString& label);
    void clearPlayedNotes();
    void setAnswerNote(const std::vector<fretboard::Position>& positions, const QString& label,
                       const QColor& colour);
    void clearAnswerNote();
    void setMessage(const QString& text, const QColor& colour);
    void clearMessage();
    void setColourTheme(ColourTheme theme);

    Layout layout() const;
    const std::vector<Marked>& playedNotes() const { return played; }
    const std::vector<ScaleNote>& scaleNotes() const { return scale; }
    const std::optional<Marked>& answerNote() const { return answer; }
    const QString& message() const { return messageText; }

    QSize minimumSizeHint() const override { return {560, 244}; }
    QSize sizeHint() const override { return {760, 300}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont dotFont(double radius, const QString& text) const;
    QColor foreground() const;

    fretboard::Neck neck;
    int keySignature = 0;
    std::optional<fretboard::FretRange> box;
    std::vector<ScaleNote> scale;
    std::vector<Marked> played;
    std::optional<Marked> answer;
    QString messageText;
    QColor messageColour;
    ColourTheme theme = ColourTheme::Light;
};
