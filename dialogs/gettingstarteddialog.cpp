/*
 * Lays out the first-run choices and holds the answers in its widgets: setters fill them, getters
 * read them back, and nothing is saved here. Choosing an input kind or pressing Settings is passed
 * on at once as a signal, and setInput then names the device listened to and restarts the level
 * advice. That advice follows the meter: a change of its level state runs showHint, which takes
 * its text from hintFor. The beginner's check box depends on the instrument, so it has no text
 * until setInstruments has run.
 */
#include "dialogs/gettingstarteddialog.h"

#include "dialogs/infodialogframe.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTextBrowser>
#include <QVBoxLayout>

GettingStartedDialog::GettingStartedDialog(QWidget* parent) : QDialog(parent)
{
    infodialog::setUpWindow(*this, tr("Getting Started"));
    resize(600, 680);
    auto* guide = infodialog::page(this, 300);
    guide->setHtml(guideHtml());

    auto* played = new QGroupBox(tr("Your instrument"), this);
    // The list stays empty here. setInstruments fills it, because the instruments and the one in
    // use come from the caller.
    cboInstrument = new QComboBox(played);
    cboInstrument->setObjectName(QStringLiteral("cboInstrument"));
    cboInstrument->setAccessibleName(tr("Instrument"));
    chkBeginner = new QCheckBox(played);
    chkBeginner->setObjectName(QStringLiteral("chkBeginner"));
    chkBeginner->setChecked(true);
    chkBeginner->setToolTip(tr("Questions come from these notes first; the Box button at the "
                               "bottom of the window changes them at any time"));
    // Relabels the check box when the player picks another instrument. setInstruments blocks this
    // signal while it fills the list and calls showBeginnerText itself.
    connect(cboInstrument, &QComboBox::currentIndexChanged, this,
            &GettingStartedDialog::showBeginnerText);
    auto* playedLayout = new QVBoxLayout(played);
    playedLayout->addWidget(cboInstrument);
    playedLayout->addWidget(chkBeginner);

    auto* input = new QGroupBox(tr("Your input"), this);
    rdoMicrophone = new QRadioButton(tr("Microphone"), input);
    rdoMicrophone->setObjectName(QStringLiteral("rdoMicrophone"));
    rdoMidi = new QRadioButton(tr("MIDI keyboard"), input);
    rdoMidi->setObjectName(QStringLiteral("rdoMidi"));
    rdoComputerKeyboard = new QRadioButton(tr("Computer keyboard"), input);
    rdoComputerKeyboard->setObjectName(QStringLiteral("rdoComputerKeyboard"));
    rdoComputerKeyboard->setToolTip(
        tr("Play on the computer's keys, or click the keys drawn on the screen: no instrument "
           "needed"));
    // The group is exclusive by default, so checking one of the three buttons unchecks the other
    // two. setInputKind relies on this and never unchecks a button itself.
    auto* inputs = new QButtonGroup(this);
    rdoMicrophone->setChecked(true);
    for (auto [button, kind] :
         {std::pair{rdoMicrophone, Input::Microphone}, std::pair{rdoMidi, Input::MidiKeyboard},
          std::pair{rdoComputerKeyboard, Input::ComputerKeyboard}}) {
        inputs->addButton(button);
        // clicked comes from the player and not from setChecked, so setInputKind can move the
        // choice without sending inputKindChosen back to its caller. toggled would also fire for
        // the button losing its check. The init capture copies kind into the lambda, since a
        // structured binding can't be captured plainly before C++20.
        connect(button, &QRadioButton::clicked, this,
                [this, kind = kind] { emit inputKindChosen(kind); });
    }
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(rdoMicrophone);
    kinds->addWidget(rdoMidi);
    kinds->addWidget(rdoComputerKeyboard);
    kinds->addStretch(1);
    lblInput = new QLabel(input);
    lblInput->setObjectName(QStringLiteral("lblInput"));
    // Rich text, for the bold device name that setInput writes.
    lblInput->setTextFormat(Qt::RichText);
    auto* settings = new QPushButton(tr("Settings..."), input);
    settings->setObjectName(QStringLiteral("cmdSettings"));
    settings->setToolTip(tr("Choose the audio or MIDI input"));
    // Forwarded as a signal: the dialog opens no settings window of its own.
    connect(settings, &QPushButton::clicked, this, &GettingStartedDialog::settingsClicked);
    meter = new VuMeter(input);
    meter->setObjectName(QStringLiteral("vuMeter"));
    meter->setMinimumHeight(20);
    lblHint = new QLabel(input);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    // The advice uses bold tags, so text given to showInputNote is read as rich text as well.
    lblHint->setTextFormat(Qt::RichText);
    lblHint->setWordWrap(true);
    // Reports changes of state only, so the constructor and setInput write the first advice
    // themselves.
    connect(meter, &VuMeter::levelStateChanged, this, &GettingStartedDialog::showHint);
    auto* inputRow = new QHBoxLayout;
    inputRow->addWidget(lblInput, 1);
    inputRow->addWidget(settings);
    auto* inputLayout = new QVBoxLayout(input);
    inputLayout->addLayout(kinds);
    inputLayout->addLayout(inputRow);
    inputLayout->addWidget(meter);
    inputLayout->addWidget(lblHint);

    auto* style = new QGroupBox(tr("How do you want to learn?"), this);
    rdoStaff = new QRadioButton(tr("Read music: questions are notes on a staff"), style);
    rdoStaff->setObjectName(QStringLiteral("rdoStaff"));
    rdoFretboard = new QRadioButton(
        tr("Learn the fretboard: no sheet music needed (guitar and bass guitar)"), style);
    rdoFretboard->setObjectName(QStringLiteral("rdoFretboard"));
    rdoFretboard->setToolTip(
        tr("Questions name the note and where to find it, and what you play is shown on a "
           "fretboard. Melodies and Key signatures still use the staff."));
    // A second group, apart from the one for the inputs, so choosing the staff or the fretboard
    // leaves the input alone.
    auto* group = new QButtonGroup(this);
    group->addButton(rdoStaff);
    group->addButton(rdoFretboard);
    rdoStaff->setChecked(true);
    chkNoteName = new QCheckBox(tr("Name the note asked under the staff"), style);
    chkNoteName->setObjectName(QStringLiteral("chkNoteName"));
    chkNoteName->setChecked(true);
    chkNoteName->setToolTip(tr("Off, the staff alone asks: reading practice. Tools > Show the "
                               "Note's Name changes it at any time."));
    auto* styleLayout = new QVBoxLayout(style);
    styleLayout->addWidget(rdoStaff);
    styleLayout->addWidget(chkNoteName);
    styleLayout->addWidget(rdoFretboard);

    chkDontShow = new QCheckBox(tr("Don't show this again"), this);
    chkDontShow->setObjectName(QStringLiteral("chkDontShow"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(infodialog::titleLabel(this, tr("Getting Started")));
    // The guide has the only stretch in this column, so it takes the extra height when the window
    // grows and the groups keep their size.
    layout->addWidget(guide, 1);
    layout->addWidget(played);
    layout->addWidget(input);
    layout->addWidget(style);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chkDontShow, 1);
    bottom->addWidget(infodialog::closeButton(*this));
    layout->addLayout(bottom);

    // Gives the label its first advice, as no change of state has been reported yet. The layouts
    // are complete by now, and the meter counts as not hidden although the dialog isn't on screen.
    showHint(meter->state());
}

// Called for each device listened to. It replaces the advice or the note left under the meter by
// the previous one.
void GettingStartedDialog::setInput(const QString& name, bool midi)
{
    // The name comes from the system and the label reads rich text, so it is escaped: a device
    // called "A<B" would otherwise lose part of its name to the tag parser.
    lblInput->setText(tr("Listening to <b>%1</b>").arg(name.toHtmlEscaped()));
    // Hidden before the reset, so that showHint ignores a change of state the reset may report for
    // a MIDI keyboard.
    meter->setVisible(!midi);
    meter->reset();
    // Written last, so this text stands whatever the reset caused. For a microphone it is read
    // from the meter after the reset, not from the level of the previous device.
    if (midi)
        lblHint->setText(tr("Keys have no level to set: just play."));
    else
        lblHint->setText(hintFor(meter->state(), meter->isBackgroundNoisy()));
}

void GettingStartedDialog::showHint(VuMeter::LevelState state)
{
    // With a MIDI keyboard the meter is hidden, and a late change of state must not overwrite the
    // text about keys. isHidden tells whether the meter itself was hidden. isVisible would also be
    // false before the dialog is first shown, and the constructor's first advice would be lost.
    if (meter->isHidden())
        return;
    lblHint->setText(hintFor(state, meter->isBackgroundNoisy()));
}

// Picks the advice from its arguments alone, with no dialog needed. Only TooQuiet looks at
// `noisy`: in a quiet room more gain helps, but over a noisy background it would raise the noise
// too, so the advice there is to play closer.
QString GettingStartedDialog::hintFor(VuMeter::LevelState state, bool noisy)
{
    switch (state) {
    case VuMeter::TooQuiet:
        return noisy ? tr("<b>Too quiet to register over the background noise.</b> Play closer to "
                          "the microphone, turn "
                          "off any microphone boost, or try a USB microphone. Turning the level up "
                          "raises the noise too.")
                     : tr("<b>Too quiet to register.</b> Play a little harder, or turn the input "
                          "gain up.");
    case VuMeter::Clipping:
        return tr("<b>Too loud: the input is clipping.</b> Turn the input gain down.");
    case VuMeter::NoisyInput:
        return tr("<b>The background noise is very loud.</b> Turn the input gain down.");
    case VuMeter::NoisyBackground:
        return tr("<b>The background noise is high</b>, so quiet notes may not register. Built-in "
                  "laptop microphones "
                  "often are: turn off any microphone boost in your system's sound settings, or "
                  "try a USB microphone.");
    // Normal leaves the switch for the general advice below. With no default label, a compiler
    // that checks enum switches can point out a state added later without a text.
    case VuMeter::Normal:
        break;
    }
    return tr("Play a note: aim for the bar to land between the two markers.");
}

void GettingStartedDialog::setInstruments(const std::vector<std::pair<int, QString>>& instruments,
                                          int current, std::function<QString(int)> beginnerText)
{
    // Stored before the list is filled, because showBeginnerText at the end calls it.
    beginnerTextOf = std::move(beginnerText);
    // Clearing the list and adding its first item both change the current index. Unblocked, each
    // change would relabel the check box for an instrument that isn't the final choice.
    const QSignalBlocker quiet(cboInstrument);
    cboInstrument->clear();
    for (const auto& [id, name] : instruments)
        cboInstrument->addItem(name, id);
    // findData gives -1 for an id that isn't offered, and max turns that into the first item: with
    // ids 1 and 2 and a current id of 7, instrument 1 is selected. An empty list stays without a
    // selection.
    cboInstrument->setCurrentIndex(std::max(0, cboInstrument->findData(current)));
    showBeginnerText();
}

int GettingStartedDialog::instrument() const
{
    // The id stored with the item, not its position in the list. With nothing selected the data is
    // invalid and this gives 0.
    return cboInstrument->currentData().toInt();
}

void GettingStartedDialog::showBeginnerText()
{
    // Calling an empty std::function throws, so before setInstruments has supplied one the range
    // counts as empty. An instrument whose range is empty gets the same plain label; with "E2 to
    // G4" the label ends in ": E2 to G4".
    const QString range = beginnerTextOf ? beginnerTextOf(instrument()) : QString();
    chkBeginner->setText(range.isEmpty()
                             ? tr("Start with a range that suits a beginner")
                             : tr("Start with a range that suits a beginner: %1").arg(range));
}

bool GettingStartedDialog::beginnerRange() const
{
    return chkBeginner->isChecked();
}

void GettingStartedDialog::setBeginnerRange(bool on)
{
    chkBeginner->setChecked(on);
}

// Shows the kind in use without announcing it: setChecked emits no clicked, so inputKindChosen
// stays silent and the caller isn't asked to switch again.
void GettingStartedDialog::setInputKind(Input input)
{
    switch (input) {
    case Input::Microphone:
        rdoMicrophone->setChecked(true);
        break;
    case Input::MidiKeyboard:
        rdoMidi->setChecked(true);
        break;
    case Input::ComputerKeyboard:
        rdoComputerKeyboard->setChecked(true);
        break;
    }
}

GettingStartedDialog::Input GettingStartedDialog::inputKind() const
{
    // Microphone is what remains when neither of the other two is checked, so a new kind of input
    // needs its own test here as well as a case in setInputKind.
    return rdoMidi->isChecked()               ? Input::MidiKeyboard
           : rdoComputerKeyboard->isChecked() ? Input::ComputerKeyboard
                                              : Input::Microphone;
}

void GettingStartedDialog::showInputNote(const QString& text)
{
    // With the meter shown, the next change of level state replaces this note. With a MIDI
    // keyboard, showHint holds back and the note stays until setInput or another note.
    lblHint->setText(text);
}

bool GettingStartedDialog::showNoteName() const
{
    // Independent of the staff or fretboard choice: the box keeps its check while the fretboard is
    // selected.
    return chkNoteName->isChecked();
}

void GettingStartedDialog::setShowNoteName(bool on)
{
    chkNoteName->setChecked(on);
}

bool GettingStartedDialog::dontShowAgain() const
{
    return chkDontShow->isChecked();
}

void GettingStartedDialog::setDontShowAgain(bool on)
{
    chkDontShow->setChecked(on);
}

bool GettingStartedDialog::fretboardView() const
{
    return rdoFretboard->isChecked();
}

// Checks the wanted button instead of unchecking the other, because the checked button of an
// exclusive group ignores setChecked(false).
void GettingStartedDialog::setFretboardView(bool on)
{
    (on ? rdoFretboard : rdoStaff)->setChecked(true);
}

QString GettingStartedDialog::guideHtml()
{
    // The single arg() at the end fills all three places marked %1, after translation, so a
    // translator may move them. Another percent sign followed by a digit in this text would be
    // taken for a place marker too.
    return tr("<p>A few things to check before you start. You can come back to this at any time "
              "from the Help menu.</p>"
              "<h3>1. Connect your instrument</h3>"
              "<p>Choose your instrument below, then how %1 hears it: play into a microphone, "
              "plug in a MIDI keyboard, or play on the computer's own keyboard (or click the "
              "keys on the screen), with no instrument at all. <b>Settings...</b> chooses the "
              "device. "
              "Each instrument remembers its own input, so choosing an instrument with the "
              "Instrument button switches "
              "to its input too.</p>"
              "<h3>2. Set the level</h3>"
              "<p>The meter below has two markers: a note registers once the bar passes the first. "
              "The shaded area on "
              "its left is the background noise. Amber means too quiet; red means too loud, or too "
              "noisy. Each time "
              "%1 starts listening it spends a second learning the background noise, so keep quiet "
              "for a moment; it "
              "does so again when this window closes.</p>"
              "<h3>3. Tune up</h3>"
              "<p>Use <b>Tools &gt; Tuner</b> to tune your instrument, so the notes you play are "
              "the notes you "
              "mean.</p>"
              "<h3>4. Choose what to practise</h3>"
              "<p>Pick a mode at the top of the window (the <b>i</b> button beside it explains "
              "each one), and a key, "
              "scale and box (the range of notes, or the part of the neck, you're practising) with "
              "the buttons at the "
              "bottom.</p>"
              "<h3>Don't read music?</h3>"
              "<p>Guitar and bass are written an octave higher than they sound, with a small 8 "
              "under the clef; that "
              "can be turned off in Settings. Or choose <b>Learn the fretboard</b> below: in "
              "fretboard view each "
              "question names the note and the string (naming the string can be turned off on the "
              "Guitar tab of "
              "Settings). <b>Tools &gt; Fretboard View</b> switches at any time.</p>"
              "<h3>Need help?</h3>"
              "<p><b>Help &gt; Email Support</b> writes to us. If %1 doesn't hear your instrument "
              "well, turn on "
              "<b>Help &gt; Extra Diagnostic Logging</b>, play for a while, turn it off, and send "
              "us the log.</p>")
        .arg(QStringLiteral("Pelicorda"));
}
