/*
 * Lets the user pick a scale from a list and, when that scale would start on another note than the
 * opening one, choose between two key signatures. The opening scale and key signature are kept as
 * the fixed point of comparison. Each row change runs updateTonicChoice, which shows or hides the
 * question and rewrites its texts. The getters work out their answers from the widgets when
 * called, so nothing needs storing when the dialog is accepted.
 */
#include "dialogs/scaledialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The chooser's order: Jazz Minor stands with the minor scales, before the modes.
constexpr music::ScaleType kOrder[] = {
    music::ScaleType::Chromatic,       music::ScaleType::MinorPentatonic,
    music::ScaleType::MajorPentatonic, music::ScaleType::MinorBlues,
    music::ScaleType::MajorBlues,      music::ScaleType::Major,
    music::ScaleType::NaturalMinor,    music::ScaleType::HarmonicMinor,
    music::ScaleType::MelodicMinor,    music::ScaleType::JazzMinor,
    music::ScaleType::Dorian,          music::ScaleType::Phrygian,
    music::ScaleType::Lydian,          music::ScaleType::Mixolydian,
    music::ScaleType::Locrian,
};

QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace

// The list is filled and a radio button checked before the signals are connected, so
// updateTonicChoice does not run on a half-built dialog. The explicit call near the end does the
// first update.
ScaleDialog::ScaleDialog(music::ScaleType scale, int keyFifths, bool keepTonic, QWidget* parent)
    : QDialog(parent), openingScale(scale), openingFifths(keyFifths)
{
    setWindowTitle(tr("Select Scale"));
    resize(420, 420);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("layoutMain"));
    layout->setSpacing(12);
    layout->setContentsMargins(20, 20, 20, 20);
    auto* lblScale = new QLabel(tr("Choose the scale you want to practise"), this);
    lblScale->setObjectName(QStringLiteral("lblScale"));
    lstScale = new QListWidget(this);
    lstScale->setObjectName(QStringLiteral("lstScale"));
    lstScale->setAccessibleName(tr("Scales"));
    lstScale->setMinimumWidth(380);
    widgetTonic = new QWidget(this);
    widgetTonic->setObjectName(QStringLiteral("widgetTonic"));
    auto* tonicLayout = new QVBoxLayout(widgetTonic);
    tonicLayout->setObjectName(QStringLiteral("layoutTonic"));
    tonicLayout->setSpacing(6);
    tonicLayout->setContentsMargins(0, 0, 0, 0);
    lblTonic = new QLabel(widgetTonic);
    lblTonic->setObjectName(QStringLiteral("lblTonic"));
    lblTonic->setWordWrap(true);
    optKeepTonic = new QRadioButton(widgetTonic);
    optKeepTonic->setObjectName(QStringLiteral("optKeepTonic"));
    optKeepKeySignature = new QRadioButton(widgetTonic);
    optKeepKeySignature->setObjectName(QStringLiteral("optKeepKeySignature"));
    tonicLayout->addWidget(lblTonic);
    tonicLayout->addWidget(optKeepTonic);
    tonicLayout->addWidget(optKeepKeySignature);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(lblScale);
    layout->addWidget(lstScale);
    layout->addWidget(widgetTonic);
    layout->addWidget(buttons);

    for (const music::ScaleType type : kOrder) {
        auto* item = new QListWidgetItem(text(music::scaleTypeToString(type)), lstScale);
        // The enum value travels with the row, so scale() does not depend on row numbers and
        // kOrder can be rearranged.
        item->setData(Qt::UserRole, static_cast<int>(type));
        if (type == scale)
            lstScale->setCurrentItem(item);
    }
    // Every scale in view without scrolling.
    lstScale->setMinimumHeight(lstScale->sizeHintForRow(0) * lstScale->count() +
                               2 * lstScale->frameWidth());
    (keepTonic ? optKeepTonic : optKeepKeySignature)->setChecked(true);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(lstScale, &QListWidget::currentRowChanged, this, &ScaleDialog::updateTonicChoice);
    connect(lstScale, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    updateTonicChoice();
    // Fitted after the first update: a hidden question takes no room in the layout, so the height
    // must be asked for once its visibility is settled.
    resize(width(), sizeHint().height());
}

// With no current row this falls back to the opening scale, so the other getters have a scale to
// work with.
music::ScaleType ScaleDialog::scale() const
{
    const QListWidgetItem* item = lstScale->currentItem();
    return item ? static_cast<music::ScaleType>(item->data(Qt::UserRole).toInt()) : openingScale;
}

// Asks isHidden, not isVisible: isVisible also turns false when the dialog itself is closed, and a
// caller reading the result after that would lose the user's choice.
bool ScaleDialog::wasTonicChoiceShown() const
{
    return !widgetTonic->isHidden();
}

// Reports the radio button even while the question is hidden, so keySignature tests the visibility
// first.
bool ScaleDialog::keepsTonic() const
{
    return optKeepTonic->isChecked();
}

// Finds the root the opening scale has under the opening signature, then the signature that puts
// the chosen scale on that root. From C major to Dorian the root is C, and C Dorian takes two
// flats.
int ScaleDialog::keySignatureKeepingTonic() const
{
    const int tonic = music::keySignatureToRootPitchClass(openingFifths, openingScale);
    return music::keySignatureForTonic(tonic, scale(), openingFifths);
}

int ScaleDialog::keySignature() const
{
    if (!wasTonicChoiceShown() || !keepsTonic())
        return openingFifths;
    return keySignatureKeepingTonic();
}

// Compares the roots of both scales under the same signature. With no sharps or flats, major
// starts on C and Dorian on D, so the question appears and offers D Dorian or C Dorian.
void ScaleDialog::updateTonicChoice()
{
    const music::ScaleType chosen = scale();
    const int k = openingFifths;
    if (music::keySignatureToRootPitchClass(k, openingScale) ==
        music::keySignatureToRootPitchClass(k, chosen)) {
        widgetTonic->hide(); // the scale starts on the same note: nothing to ask
        return;
    }
    widgetTonic->show();
    const QString name = text(music::scaleTypeToString(chosen));
    const QString oldTonic = text(music::keyFromScale(openingScale, k));
    const QString newTonic = text(music::keyFromScale(chosen, k));
    const int k2 = keySignatureKeepingTonic();
    // Named from the chosen scale and the new signature, not copied from oldTonic, so the spelling
    // goes with the signature shown beside it.
    const QString keptTonic = text(music::keyFromScale(chosen, k2));
    lblTonic->setText(tr("With the current key signature (%1), this scale starts on %2, not %3. "
                         "Which do you want?")
                          .arg(text(music::keySignatureName(k)), newTonic, oldTonic));
    optKeepTonic->setText(tr("%1 %2, keeping %3 as the root (%4)")
                              .arg(keptTonic, name, oldTonic, text(music::keySignatureName(k2))));
    optKeepKeySignature->setText(tr("%1 %2, keeping the key signature (%3)")
                                     .arg(newTonic, name, text(music::keySignatureName(k))));
}
