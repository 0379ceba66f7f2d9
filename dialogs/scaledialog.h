#pragma once

// Chooses the scale. When the new scale would start on another note under the current key
// signature, it asks whether to keep the tonic (and change the key signature) or keep the key
// signature (and so the tonic moves).

#include "music/scale.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QRadioButton;

class ScaleDialog : public QDialog
{
    Q_OBJECT

public:
    ScaleDialog(music::ScaleType scale, int keyFifths, bool keepTonic, QWidget* parent = nullptr);

    music::ScaleType scale() const;
    int keySignature() const;
    bool wasTonicChoiceShown() const;
    bool keepsTonic() const;
    int keySignatureKeepingTonic() const;

public slots:
    void updateTonicChoice();

private:
    music::ScaleType openingScale;
    int openingFifths;
    QListWidget* lstScale = nullptr;
    QWidget* widgetTonic = nullptr;
    QLabel* lblTonic = nullptr;
    QRadioButton* optKeepTonic = nullptr;
    QRadioButton* optKeepKeySignature = nullptr;
};
