/*
 * Lists the built-in tunes and the user's own under two headings, and previews the selected one as
 * notes and sound. Each row holds a tune id, which selection() looks up in `shown`, the tunes read
 * at the last populate(). Adding, copying and editing go through edit() to the modal editor and
 * back through save(), which writes to the settings and calls populate() again, so the list
 * follows the store. Practise records the id for the caller; closing the dialog leaves the id it
 * was opened with.
 */
#include "dialogs/melodiesdialog.h"

#include "dialogs/melodyedit.h"
#include "dialogs/melodypreview.h"
#include "dialogs/messagebox.h"
#include "storage/highscores.h"
#include "widgets/scorewidget.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Ids that begin with this mark built-in tunes; any other id is taken as a tune of the user's,
// which may be edited and deleted.
constexpr auto kBuiltInPrefix = "builtin:";

bool isBuiltIn(const std::string& id)
{
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test that does not scan the rest of the id.
    return id.rfind(kBuiltInPrefix, 0) == 0;
}

void addHeading(QListWidget* list, const QString& text)
{
    auto* heading = new QListWidgetItem(text, list);
    QFont bold = heading->font();
    bold.setWeight(QFont::Bold);
    heading->setFont(bold);
    // Without flags the row cannot be selected or clicked, and selection() recognises a heading by
    // exactly this value.
    heading->setFlags(Qt::NoItemFlags);
}

QPushButton* sideButton(const QString& text, const char* name, const QString& tip, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(tip);
    // Keeps Enter from pressing a side button that happens to have the focus, as auto-default
    // buttons in a dialog do.
    button->setAutoDefault(false);
    return button;
}

} // namespace

MelodiesDialog::MelodiesDialog(QSettings& store, NotePlayer* notePlayer,
                               const std::string& selectId, QWidget* parent)
    : QDialog(parent), store(store), player(notePlayer), chosen(selectId)
{
    setWindowTitle(tr("Melodies"));
    resize(760, 620);
    auto* about = new QLabel(
        tr("Choose a tune to practise, and press Play to hear it. You can add your own by pasting "
           "ABC notation, or copy any tune into another key."),
        this);
    about->setWordWrap(true);
    lstTunes = new QListWidget(this);
    lstTunes->setObjectName(QStringLiteral("lstTunes"));
    lstTunes->setAccessibleName(tr("Tunes"));
    auto* cmdNew =
        sideButton(tr("New..."), "cmdNew", tr("Add tunes by pasting or typing ABC notation"), this);
    cmdCopy = sideButton(tr("Copy..."), "cmdCopy",
                         tr("Make your own copy of this tune, e.g. in another key"), this);
    cmdEdit = sideButton(tr("Edit..."), "cmdEdit", QString(), this);
    cmdDelete = sideButton(tr("Delete"), "cmdDelete", QString(), this);
    auto* staff = new ScoreWidget(this);
    staff->setMinimumHeight(220);
    auto* cmdPlay = MelodyPreview::makePlayButton(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Close, this);
    cmdPractise = buttons->button(QDialogButtonBox::Ok);
    cmdPractise->setText(tr("Practise"));

    auto* side = new QVBoxLayout;
    for (QPushButton* b : {cmdNew, cmdCopy, cmdEdit, cmdDelete})
        side->addWidget(b);
    side->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(lstTunes, 1);
    top->addLayout(side);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cmdPlay);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(about);
    layout->addLayout(top, 1);
    layout->addWidget(staff);
    layout->addWidget(MelodyPreview::makeStaffNote(this));
    layout->addLayout(bottom);
    setTabOrder(lstTunes, cmdNew);
    setTabOrder(cmdNew, cmdCopy);
    setTabOrder(cmdCopy, cmdEdit);
    setTabOrder(cmdEdit, cmdDelete);
    setTabOrder(cmdDelete, cmdPlay);

    // Created before the connections and populate(), because onSelectionChanged() passes each
    // selected tune to it.
    preview = new MelodyPreview(staff, cmdPlay, player, this);
    connect(lstTunes, &QListWidget::currentItemChanged, this, &MelodiesDialog::onSelectionChanged);
    connect(lstTunes, &QListWidget::itemDoubleClicked, this, [this] {
        if (selection())
            onPractiseClicked();
    });
    connect(cmdNew, &QPushButton::clicked, this, &MelodiesDialog::onNewClicked);
    connect(cmdCopy, &QPushButton::clicked, this, &MelodiesDialog::onCopyClicked);
    connect(cmdEdit, &QPushButton::clicked, this, &MelodiesDialog::onEditClicked);
    connect(cmdDelete, &QPushButton::clicked, this, &MelodiesDialog::onDeleteClicked);
    connect(buttons, &QDialogButtonBox::accepted, this, &MelodiesDialog::onPractiseClicked);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    populate(selectId);
}

// Returns a copy, so callers may keep using it after populate() has replaced `shown`. A heading,
// an empty list or an id that is no longer in `shown` gives nothing.
std::optional<Melody> MelodiesDialog::selection() const
{
    const QListWidgetItem* item = lstTunes->currentItem();
    if (!item || item->flags() == Qt::NoItemFlags)
        return std::nullopt;
    const std::string id = item->data(Qt::UserRole).toString().toStdString();
    for (const Melody& m : shown)
        if (m.id == id)
            return m;
    return std::nullopt;
}

void MelodiesDialog::populate(const std::string& selectId)
{
    shown = melodies::all(store);
    // Clearing and refilling would otherwise report a change of row several times and redraw the
    // preview for each. onSelectionChanged() is called once at the end instead.
    const QSignalBlocker quiet(lstTunes);
    lstTunes->clear();
    addHeading(lstTunes, tr("Built-in tunes"));
    bool yours = false;
    QListWidgetItem* remembered = nullptr;
    for (const Melody& m : shown) {
        // The second heading goes in just before the first tune that is not built in, so it is
        // absent when the user has none. This relies on melodies::all() giving the built-in tunes
        // first.
        if (!yours && !isBuiltIn(m.id)) {
            addHeading(lstTunes, tr("Your tunes"));
            yours = true;
        }
        auto* item =
            new QListWidgetItem(QString::fromStdString(melodies::displayName(m)), lstTunes);
        item->setData(Qt::UserRole, QString::fromStdString(m.id));
        if (m.id == selectId)
            remembered = item;
    }
    // When the wanted tune is not in the list, the first tune is selected. That is row 1, since
    // row 0 is the heading, and it exists only if there are at least two rows.
    if (remembered)
        lstTunes->setCurrentItem(remembered);
    else if (lstTunes->count() >= 2)
        lstTunes->setCurrentRow(1);
    onSelectionChanged();
}

void MelodiesDialog::onSelectionChanged()
{
    const auto s = selection();
    const bool user = s && !isBuiltIn(s->id);
    cmdCopy->setEnabled(s.has_value());
    cmdPractise->setEnabled(s.has_value());
    cmdEdit->setEnabled(user);
    cmdDelete->setEnabled(user);
    preview->show(s ? std::optional<abc::Tune>(s->tune) : std::nullopt);
}

void MelodiesDialog::edit(int purpose, const UserMelody& melody, bool update)
{
    // The editor gets the same player, so the tune playing here is stopped before the editor
    // opens.
    preview->stop();
    MelodyEdit editor(player, static_cast<MelodyEdit::Purpose>(purpose), melody, this);
    editor.setVolume(volume);
    if (instrument)
        editor.setInstrument(*instrument);
    editor.setObjectName(QStringLiteral("MelodyEdit"));
    if (editor.exec() == QDialog::Accepted)
        save(editor.result(), update);
}

void MelodiesDialog::onNewClicked()
{
    edit(MelodyEdit::New, UserMelody{}, false);
}

void MelodiesDialog::onCopyClicked()
{
    const auto s = selection();
    if (!s)
        return;
    // A built-in tune is copied from its ABC source alone. For one of the user's tunes the stored
    // record is used, which also brings the title and key they chose. The id is then cleared so
    // that the copy does not pass for the original.
    UserMelody copy{"", "", s->tune.source, std::nullopt};
    if (!isBuiltIn(s->id)) {
        for (const UserMelody& stored : melodies::loadUser(store))
            if (stored.id == s->id)
                copy = stored;
        copy.id.clear();
    }
    edit(MelodyEdit::Copy, copy, false);
}

void MelodiesDialog::onEditClicked()
{
    const auto s = selection();
    if (!s || isBuiltIn(s->id))
        return;
    // The stored record is fetched because the editor works on a UserMelody, not on the Melody
    // shown in the list. If the id is no longer stored, nothing opens.
    for (const UserMelody& stored : melodies::loadUser(store)) {
        if (stored.id == s->id) {
            edit(MelodyEdit::Edit, stored, true);
            return;
        }
    }
}

void MelodiesDialog::onDeleteClicked()
{
    const auto s = selection();
    if (!s || isBuiltIn(s->id))
        return;
    preview->stop();
    QString text =
        tr("Do you want to delete \"%1\"?").arg(QString::fromStdString(melodies::displayName(*s)));
    // Counted before anything is removed, so the question can say what goes with the tune. The
    // number is filled into its own sentence before being joined on, so a title containing "%1" is
    // left alone.
    const int scores = highscores::countForMelody(store, s->id);
    if (scores == 1)
        text += QStringLiteral("\n\n") + tr("Its high score will also be deleted.");
    else if (scores > 1)
        text += QStringLiteral("\n\n") + tr("Its %1 high scores will also be deleted.").arg(scores);
    if (showMessageBox(this, tr("Delete Melody"), tr("Are you sure?"), text, kButtonsOkCancel,
                       QMessageBox::Ok) != QMessageBox::Ok)
        return;
    // The scores are stored apart from the tune and need their own removal. `s` is a copy, so its
    // id is still good for both calls.
    melodies::removeUser(store, s->id);
    highscores::removeMelody(store, s->id);
    populate({});
}

void MelodiesDialog::onPractiseClicked()
{
    const auto s = selection();
    if (!s)
        return;
    chosen = s->id;
    accept();
}

// Updating keeps the id each tune came with, while adding takes the new id from addUser(). The
// last tune ends up selected: after adding three at once, that is the third.
void MelodiesDialog::save(const std::vector<UserMelody>& list, bool update)
{
    std::string last;
    for (const UserMelody& m : list) {
        if (update) {
            melodies::updateUser(store, m);
            last = m.id;
        } else {
            last = melodies::addUser(store, m);
        }
    }
    populate(last);
}

void MelodiesDialog::setVolume(float value)
{
    // Kept as well as passed on, because each editor opened later is given the same volume;
    // setInstrument() does likewise.
    volume = value;
    preview->setVolume(value);
}

void MelodiesDialog::setInstrument(const InstrumentTuning& played)
{
    instrument = played;
    preview->setInstrument(played);
}
