#pragma once

// The score inside a compressed MusicXML file (.mxl, a zip archive): the one its
// META-INF/container.xml names, else the first .musicxml or .xml file outside META-INF.
// Unpacked into memory with a ceiling, so an archive that claims little and unpacks to a
// flood (a zip bomb) is refused once the ceiling is passed. Any thread.

#include <QByteArray>

#include <optional>
#include <string>

namespace mxl {

// Archives above this are refused unread: a compressed score is tens of kilobytes.
inline constexpr qint64 kMaxArchiveBytes = 16 * 1024 * 1024;

std::optional<QByteArray> scoreOf(const QByteArray& archive, std::string* error);

} // namespace mxl
