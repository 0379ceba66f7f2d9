#pragma once

// The importers' texts for the player, translated like the rest of the program's: each is marked
// where it is written with QT_TRANSLATE_NOOP("TuneImport", ...), so the translation tools find
// it, and looked up here in that context before its values are put in ({} in the text).

#include <QCoreApplication>

#include <fmt/format.h>

#include <string>
#include <utility>

namespace tuneimport {

template <typename... Values> std::string said(const char* text, Values&&... values)
{
    const std::string translated = QCoreApplication::translate("TuneImport", text).toStdString();
    if constexpr (sizeof...(Values) == 0)
        return translated;
    else
        return fmt::format(fmt::runtime(translated), std::forward<Values>(values)...);
}

} // namespace tuneimport
