/*
 * Measures typed characters, committed input-method text and pasted or dropped text with accepts()
 * before the base class inserts them. What does not fit goes to refuse(), which only emits a
 * message and leaves the text as it was. Local files are not measured: they leave as a signal
 * carrying their URLs.
 */
#include "dialogs/abctextedit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QUrl>

namespace {

// Breaks are not counted. Text ending in a break has an empty last line, and empty text gives 0.
qsizetype longestLine(const QString& text)
{
    qsizetype longest = 0;
    qsizetype start = 0;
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
    const QTextCursor cursor = textCursor();
    // characterCount() includes the final paragraph separator, so an empty box counts 1 and the
    // text itself can reach kMaxTextChars - 1.
    const qsizetype after = document()->characterCount() -
                            (cursor.selectionEnd() - cursor.selectionStart()) + text.size();
    if (after > kMaxTextChars)
        return false;
    // The text before the selection on its first line and after it on its last join the
    // edit's first and last lines.
    const QTextBlock first = document()->findBlock(cursor.selectionStart());
    const QTextBlock last = document()->findBlock(cursor.selectionEnd());
    const qsizetype before = cursor.selectionStart() - first.position();
    // A block's length includes its separator, hence the - 1: a last line "hello" at 10, with the
    // selection ending at 12, gives 10 + 6 - 1 - 12 = 3, for "llo".
    const qsizetype behind = last.position() + last.length() - 1 - cursor.selectionEnd();
    const qsizetype firstBreak = text.indexOf(QLatin1Char('\n'));
    if (firstBreak < 0)
        return before + text.size() + behind <= kMaxLineChars;
    const qsizetype lastBreak = text.lastIndexOf(QLatin1Char('\n'));
    // With 3 characters before and 4 behind, inserting ab, cd and e on three lines makes lines of
    // 5, 2 and 5.
    return before + firstBreak <= kMaxLineChars &&
           text.size() - lastBreak - 1 + behind <= kMaxLineChars &&
           longestLine(text) <= kMaxLineChars;
}

void AbcTextEdit::refuse()
{
    const QLocale locale;
    emit refused(tr("That text is too long for a tune, so it was not pasted: a melody holds at "
                    "most %1 characters, "
                    "in lines of at most %2.")
                     .arg(locale.toString(kMaxTextChars), locale.toString(kMaxLineChars)));
}

void AbcTextEdit::keyPressEvent(QKeyEvent* event)
{
    // Typing inserts its text; a line break only splits a line, so it is always let through.
    const QString typed = event->text();
    // Shortcuts and editing keys carry no text or a control character, so they reach the base
    // class even when the box is full.
    if (!typed.isEmpty() && typed.front().isPrint() && !accepts(typed)) {
        refuse();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void AbcTextEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (!event->commitString().isEmpty() && !accepts(event->commitString())) {
        refuse();
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

QList<QUrl> AbcTextEdit::localFiles(const QMimeData* source)
{
    QList<QUrl> files;
    if (source && source->hasUrls())
        for (const QUrl& url : source->urls())
            if (url.isLocalFile())
                files << url;
    return files;
}

bool AbcTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return !localFiles(source).isEmpty() || QPlainTextEdit::canInsertFromMimeData(source);
}

void AbcTextEdit::insertFromMimeData(const QMimeData* source)
{
    // Files are looked for first, because such data often carries the paths as text too, which
    // would otherwise be inserted.
    if (const QList<QUrl> files = localFiles(source); !files.isEmpty()) {
        emit filesDropped(files);
        return;
    }
    if (source && source->hasText() && !accepts(source->text())) {
        refuse();
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}
