/*
 * Sorts what is pasted or dropped into the box: local files leave through filesDropped, text over
 * the limits is turned away through refused, and the rest goes to QPlainTextEdit. Files are looked
 * for first, so data carrying both files and text counts as files. In the first two cases the
 * document stays as it was.
 */
#include "dialogs/abctextedit.h"

#include <QLocale>
#include <QMimeData>
#include <QTextCursor>
#include <QUrl>

namespace {

qsizetype longestLine(const QString& text)
{
    qsizetype longest = 0;
    qsizetype start = 0;
    // The <= measures an empty last line too; after the last line start is size + 1, which ends
    // the loop.
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    return longest;
}

} // namespace

bool AbcTextEdit::accepts(const QString& text) const
{
    // The selection will be replaced, so its length is taken off: 1000 characters with 200
    // selected and 300 pasted make 1100.
    const qsizetype after =
        document()->characterCount() - textCursor().selectedText().size() + text.size();
    return after <= kMaxTextChars && longestLine(text) <= kMaxLineChars;
}

QStringList AbcTextEdit::localFiles(const QMimeData* source)
{
    QStringList paths;
    if (source && source->hasUrls())
        for (const QUrl& url : source->urls())
            if (url.isLocalFile())
                paths << url.toLocalFile();
    return paths;
}

bool AbcTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return !localFiles(source).isEmpty() || QPlainTextEdit::canInsertFromMimeData(source);
}

void AbcTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (const QStringList files = localFiles(source); !files.isEmpty()) {
        emit filesDropped(files);
        return;
    }
    if (source && source->hasText() && !accepts(source->text())) {
        const QLocale locale;
        emit refused(tr("That text is too long for a tune, so it was not pasted: a melody holds at "
                        "most %1 characters, "
                        "in lines of at most %2.")
                         .arg(locale.toString(kMaxTextChars), locale.toString(kMaxLineChars)));
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}
