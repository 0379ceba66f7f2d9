/*
 * Edits tunes as ABC text and shows at once what will be kept. Text typed, pasted or converted
 * from files all ends up in the text box, and reparse() reads it into `parse`, from which the
 * status, warnings, key list, preview and OK button are set. Typing triggers this after a short
 * pause; accept() and addFiles() do it at once. A new entry may hold several tunes, each kept as a
 * melody of its own, while a copy or an edit keeps just the first. The caller reads result() once
 * the dialog is accepted.
 */
#include "dialogs/melodyedit.h"

#include "dialogs/abctextedit.h"
#include "dialogs/melodypreview.h"
#include "tuneimport/tuneimport.h"
#include "widgets/scorewidget.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Milliseconds without a change before the text is read again. Each change restarts the wait, so
// keys pressed at 0, 100 and 250 ms cause one reading, at 550 ms.
constexpr int kReparseMs = 300;

// An ABC file's text, or nothing with the reason; no larger than the text box takes.
std::optional<QString> readAbcFile(const std::filesystem::path& path, QString* why)
{
    QFile file;
    std::string error;
    if (!tuneimport::openForReading(file, path, &error)) {
        *why = QString::fromStdString(error);
        return std::nullopt;
    }
    // Compares bytes with a limit in characters, before anything is read. UTF-8 never decodes to
    // more QString characters than it has bytes, so a file that passes also fits the limit once
    // decoded.
    if (file.size() > AbcTextEdit::kMaxTextChars) {
        *why = MelodyEdit::tr("The file is larger than a tune can be.");
        return std::nullopt;
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace

MelodyEdit::MelodyEdit(NotePlayer* player, Purpose why, UserMelody melody, QWidget* parent)
    : QDialog(parent), purpose(why), given(std::move(melody))
{
    setWindowTitle(purpose == New    ? tr("New Melody")
                   : purpose == Copy ? tr("Copy Melody")
                                     : tr("Edit Melody"));
    resize(760, 720);
    auto* about =
        new QLabel(tr("Paste or type a tune in <b>ABC notation</b>. Only its notes are "
                      "used, in order: rhythm, chord symbols and "
                      "ornaments are skipped, and repeats are played out. Thousands of "
                      "tunes in ABC can be found at "
                      "<a href=\"https://abcnotation.com\">abcnotation.com</a> and <a "
                      "href=\"https://thesession.org\">The "
                      "Session</a>.") +
                       (purpose == New ? tr(" Tunes from MIDI files and MusicXML scores come in "
                                            "with <b>From Files</b>, or by dropping the files "
                                            "on this window.")
                                       : QString()),
                   this);
    about->setWordWrap(true);
    about->setTextFormat(Qt::RichText);
    about->setOpenExternalLinks(true);
    txtTitle = new QLineEdit(this);
    txtTitle->setObjectName(QStringLiteral("txtTitle"));
    cboKey = new QComboBox(this);
    cboKey->setObjectName(QStringLiteral("cboKey"));
    cboKey->setToolTip(
        tr("Play the tune as written, or move it into another key (keeping its mode)"));
    txtAbc = new AbcTextEdit(this);
    txtAbc->setObjectName(QStringLiteral("txtAbc"));
    txtAbc->setAccessibleName(tr("Tunes in ABC notation"));
    txtAbc->setTabChangesFocus(true); // ABC has no use for tab characters; the keyboard gets out
    txtAbc->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    txtAbc->setPlaceholderText(
        tr("Paste or type ABC notation here, e.g. X:1 / T:My tune / K:G / GABc dedB"));
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    lstWarnings = new QListWidget(this);
    lstWarnings->setObjectName(QStringLiteral("lstWarnings"));
    lstWarnings->setMaximumHeight(90);
    lstWarnings->hide();
    auto* staff = new ScoreWidget(this);
    staff->setMinimumHeight(200);
    auto* cmdPlay = MelodyPreview::makePlayButton(this);
    auto* cmdFromFiles = new QPushButton(tr("From &Files..."), this);
    cmdFromFiles->setObjectName(QStringLiteral("cmdFromFiles"));
    cmdFromFiles->setToolTip(tr("Add tunes from MIDI files, MusicXML scores or ABC files; files "
                                "can also be dropped on this window"));
    cmdFromFiles->setVisible(purpose == New);
    lblFiles = new QLabel(this);
    lblFiles->setObjectName(QStringLiteral("lblFiles"));
    lblFiles->setWordWrap(true);
    lblFiles->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblFiles->hide();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    cmdOk = buttons->button(QDialogButtonBox::Ok);

    auto* form = new QFormLayout;
    auto* lblTitle = new QLabel(tr("Title:"), this);
    lblTitle->setBuddy(txtTitle);
    auto* lblKey = new QLabel(tr("Key:"), this);
    lblKey->setBuddy(cboKey);
    form->addRow(lblTitle, txtTitle);
    form->addRow(lblKey, cboKey);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cmdPlay);
    bottom->addWidget(cmdFromFiles);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(about);
    layout->addLayout(form);
    layout->addWidget(lblFiles);
    layout->addWidget(txtAbc, 1);
    layout->addWidget(lblStatus);
    layout->addWidget(lstWarnings);
    layout->addWidget(staff);
    layout->addWidget(MelodyPreview::makeStaffNote(this));
    layout->addLayout(bottom);
    setTabOrder(txtTitle, cboKey);
    setTabOrder(cboKey, txtAbc);
    setTabOrder(txtAbc, cmdPlay);
    setTabOrder(cmdPlay, cmdFromFiles);
    // Only a new entry takes files dropped on the window. The text box reports drops through its
    // own signal whatever the purpose, so addFiles() checks the purpose again.
    setAcceptDrops(purpose == New);

    preview = new MelodyPreview(staff, cmdPlay, player, this);
    // The text goes in before textChanged is connected, so it does not start the timer; the
    // reparse() at the end of the constructor reads it.
    if (purpose != New) {
        txtTitle->setText(QString::fromStdString(given.title));
        txtAbc->setPlainText(QString::fromStdString(given.abc));
    }
    reparseTimer.setSingleShot(true);
    reparseTimer.setInterval(kReparseMs);
    connect(&reparseTimer, &QTimer::timeout, this, &MelodyEdit::reparse);
    // Starting a running timer sets it back to the full interval, which is what makes the reading
    // wait for a pause.
    connect(txtAbc, &QPlainTextEdit::textChanged, &reparseTimer, qOverload<>(&QTimer::start));
    connect(txtAbc, &AbcTextEdit::refused, lblStatus, &QLabel::setText);
    connect(txtAbc, &AbcTextEdit::filesDropped, this, &MelodyEdit::addFiles);
    connect(cmdFromFiles, &QPushButton::clicked, this, &MelodyEdit::onFromFilesClicked);
    connect(cboKey, &QComboBox::currentIndexChanged, this, &MelodyEdit::updatePreview);
    // accept() is virtual, so this reaches MelodyEdit::accept() and its last reading of the text,
    // although the base class is named.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    reparse();
}

// result() takes its tunes from `parse`, so that must match the text box before the dialog closes.
// With no tune left the dialog stays open.
void MelodyEdit::accept()
{
    // The text may have changed since the last reading (a paste, then OK at once).
    if (reparseTimer.isActive()) {
        reparseTimer.stop();
        reparse();
    }
    if (parse.tunes.empty())
        return; // nothing to keep: OK is off now and the status says so
    QDialog::accept();
}

void MelodyEdit::onFromFilesClicked()
{
    // Limited to the "file" scheme because addFiles() needs a path on this machine. The list is
    // empty when the user cancels.
    const QList<QUrl> files = QFileDialog::getOpenFileUrls(
        this, tr("Add Tunes from Files"), QUrl(),
        tr("Tunes (*.mid *.midi *.musicxml *.xml *.mxl *.abc);;MIDI files (*.mid *.midi);;"
           "MusicXML scores (*.musicxml *.xml *.mxl);;ABC tunes (*.abc);;All files (*)"),
        nullptr, {}, {QStringLiteral("file")});
    if (!files.isEmpty())
        addFiles(files);
}

void MelodyEdit::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag that is not accepted here gets no drop event, so links or plain text dragged over the
    // window are ignored.
    if (!AbcTextEdit::localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MelodyEdit::dropEvent(QDropEvent* event)
{
    const QList<QUrl> files = AbcTextEdit::localFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    addFiles(files);
}

// Converts each file to ABC and appends the results to the text box, where the user can still
// check and change them. A file that fails is reported with its reason and does not hold back the
// others.
void MelodyEdit::addFiles(const QList<QUrl>& files)
{
    if (purpose != New) {
        lblStatus->setText(tr("Tunes from files are added with New, in the melody list."));
        return;
    }
    QString imported;
    QStringList read;
    QStringList problems;
    for (const QUrl& url : files) {
        const std::filesystem::path path = tuneimport::nativePathOf(url);
        const QString name = QFile::decodeName(path.filename().string().c_str());
        QString why;
        std::optional<QString> text;
        // The extension is compared in any letter case, so "Reel.ABC" is read as text. Everything
        // else, unknown types included, goes to the converter, which signals failure by returning
        // no text.
        if (QFile::decodeName(path.extension().string().c_str())
                .compare(QLatin1String(".abc"), Qt::CaseInsensitive) == 0) {
            text = readAbcFile(path, &why);
        } else {
            std::string error;
            const std::string abcText = tuneimport::toAbc(path, &error);
            if (!abcText.empty())
                text = QString::fromStdString(abcText);
            why = QString::fromStdString(error);
        }
        if (!text) {
            problems << tr("\"%1\" was not added: %2").arg(name, why);
            continue;
        }
        if (!text->endsWith(QLatin1Char('\n')))
            *text += QLatin1Char('\n');
        // Every text ends in a newline by now, so the one put in front makes a blank line between
        // tunes, which is what ends a tune in ABC. Two files "A" and "B" give "\nA\n\nB\n".
        imported += QLatin1Char('\n') + *text;
        read << name;
    }

    if (!imported.isEmpty()) {
        QTextCursor cursor(txtAbc->document());
        const QString current = txtAbc->toPlainText();
        // Tunes from files each begin with X:, which makes the text a collection; a tune typed
        // without one would then be left out, so it gets one too.
        const QString prefix =
            !current.trimmed().isEmpty() && !current.trimmed().startsWith(QLatin1String("X:"))
                ? QStringLiteral("X:1\n")
                : QString();
        // The limit covers the present text, the added X: line and all files together, and it is
        // all or nothing. On failure the names are cleared so that the message does not say the
        // files were read.
        if (current.size() + prefix.size() + imported.size() > AbcTextEdit::kMaxTextChars) {
            problems << tr("The tunes from the files are too long to add together; add fewer at "
                           "a time.");
            read.clear();
        } else {
            // The edit block makes the added X: line and the tunes one step, so a single undo
            // takes back the whole import.
            cursor.beginEditBlock();
            cursor.movePosition(QTextCursor::Start);
            cursor.insertText(prefix);
            cursor.movePosition(QTextCursor::End);
            // In a blank text box the first newline has nothing to set apart and is dropped.
            cursor.insertText(current.trimmed().isEmpty() ? imported.mid(1) : imported);
            cursor.endEditBlock();
            // The insertion has just started the timer. Stopping it avoids a second reading of the
            // same text after the one made here.
            reparseTimer.stop();
            reparse();
        }
    }
    QStringList lines;
    if (!read.isEmpty())
        lines << tr("Read %1. Check the notes below, then press OK to add them.")
                     .arg(read.join(QStringLiteral(", ")));
    lines << problems;
    lblFiles->setText(lines.join(QLatin1Char('\n')));
    lblFiles->setVisible(!lines.isEmpty());
}

// Decides between the two ways the dialog works: several tunes are kept with their own titles and
// keys, a single one takes the title and key set here. The controls, preview and result() all ask
// this, so they agree.
bool MelodyEdit::isAddingSeveral() const
{
    return purpose == New && parse.tunes.size() > 1;
}

void MelodyEdit::reparse()
{
    parse = abc::parse(txtAbc->toPlainText().toStdString());
    lstWarnings->clear();
    for (const abc::ParseWarning& w : parse.warnings)
        lstWarnings->addItem(
            tr("Line %1: %2").arg(QString::number(w.line), QString::fromStdString(w.message)));
    lstWarnings->setVisible(!parse.warnings.empty());

    const std::size_t count = parse.tunes.size();
    if (count == 0) {
        lblStatus->setText(tr("No notes yet."));
    } else if (isAddingSeveral()) {
        lblStatus->setText(
            tr("%1 tunes: each will be added as a melody of its own, with its own title and key.")
                .arg(count));
    } else {
        const abc::Tune& first = parse.tunes.front();
        QString status = tr("\"%1\" in %2, %3 notes.")
                             .arg(QString::fromStdString(first.title),
                                  QString::fromStdString(melodies::keyName(first)),
                                  QString::number(first.notes.size()));
        if (count >= 2)
            status += tr(" There are %1 tunes here, but only this first one is kept.").arg(count);
        lblStatus->setText(status);
    }
    // The title and key boxes apply to one tune. With three tunes in the text they are off for a
    // new entry, but stay on when editing, where they apply to the first.
    const bool single = count >= 1 && !isAddingSeveral();
    txtTitle->setEnabled(single);
    cboKey->setEnabled(single);
    txtTitle->setPlaceholderText(single ? QString::fromStdString(parse.tunes.front().title)
                                        : QString());
    cmdOk->setEnabled(count >= 1);
    // The keys must be filled before the preview is updated, since updatePreview() reads the
    // chosen key from that list.
    populateKeys();
    updatePreview();
}

void MelodyEdit::populateKeys()
{
    // Read before the list is cleared, or the user's choice would be lost at every reading of the
    // text. On the first call the list is still empty, so the key stored with the melody is used
    // instead.
    const std::optional<int> keep = keysFilled ? chosenKey() : given.key;
    // Refilling changes the current index and would update the preview along the way; reparse()
    // does that once afterwards.
    const QSignalBlocker quiet(cboKey);
    cboKey->clear();
    keysFilled = true;
    if (parse.tunes.empty())
        return;
    const abc::Tune& first = parse.tunes.front();
    // This entry carries no data, which is how chosenKey() tells "as written" from a chosen key.
    cboKey->addItem(tr("As written (%1)").arg(QString::fromStdString(melodies::keyName(first))));
    // Runs from seven flats to seven sharps and leaves out the tune's own signature, which the
    // first entry covers. For a tune with one sharp that makes 14 keys after "As written". Each is
    // named from the transposed tune, so the name fits what would be played.
    for (int k = -7; k <= 7; ++k)
        if (k != first.key.fifths)
            cboKey->addItem(
                QString::fromStdString(melodies::keyName(melodies::transposed(first, k))), k);
    // A key that is not in the list gives -1, which becomes entry 0. If the key kept is 2 and the
    // text itself now has two sharps, 2 is not listed, and "As written" stands for the same key.
    const int at = keep ? cboKey->findData(*keep) : -1;
    cboKey->setCurrentIndex(std::max(at, 0));
}

std::optional<int> MelodyEdit::chosenKey() const
{
    const QVariant data = cboKey->currentData();
    // Validity is tested because toInt() also gives 0 for missing data, and 0 is a real choice:
    // the signature without sharps or flats.
    return data.isValid() ? std::optional<int>(data.toInt()) : std::nullopt;
}

void MelodyEdit::updatePreview()
{
    if (parse.tunes.empty()) {
        preview->show(std::nullopt);
        return;
    }
    abc::Tune tune = parse.tunes.front();
    // With several new tunes the first is shown in its own key, because result() keeps them all
    // untransposed.
    if (const auto key = chosenKey(); key && !isAddingSeveral())
        tune = melodies::transposed(tune, *key);
    preview->show(tune);
}

// Built from the last reading, so it belongs after the dialog was accepted. It gives one entry for
// each tune when adding several, otherwise a single entry, or none if the text has no tune.
std::vector<UserMelody> MelodyEdit::result() const
{
    if (isAddingSeveral()) {
        std::vector<UserMelody> each;
        for (const abc::Tune& tune : parse.tunes)
            each.push_back({"", "", tune.source, std::nullopt});
        return each;
    }
    if (parse.tunes.empty())
        return {};
    UserMelody one;
    // Only an edit keeps the id, so that the stored melody is updated; a new tune or a copy leaves
    // it empty and is given one when added.
    one.id = purpose == Edit ? given.id : std::string();
    one.title = txtTitle->text().trimmed().toStdString();
    // A lone tune keeps the text exactly as typed, while from several only the source of the first
    // is taken. The chosen key is stored beside the text, which is not rewritten, so "As written"
    // can be chosen again later.
    one.abc =
        parse.tunes.size() == 1 ? txtAbc->toPlainText().toStdString() : parse.tunes.front().source;
    one.key = chosenKey();
    return {one};
}

void MelodyEdit::setVolume(float value)
{
    preview->setVolume(value);
}

void MelodyEdit::setInstrument(const InstrumentTuning& played)
{
    preview->setInstrument(played);
}
