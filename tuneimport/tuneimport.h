#pragma once

// Tunes from other programs' files: a Standard MIDI File (.mid, .midi), a MusicXML score
// (.musicxml, .xml) or a compressed one (.mxl) becomes the ABC text of one tune, which the
// melody library keeps like any other. The file's content decides how it is read; its name's
// ending only when the content says nothing. GUI thread or any other.

#include <filesystem>
#include <string>

class QFile;
class QUrl;

namespace tuneimport {

// The ABC text of the file's tune, which abc::parse reads back to the same notes; an empty
// string and a sentence for the player in `error` when the file cannot give one.
std::string toAbc(const std::filesystem::path& path, std::string* error);

// Opens a file for reading by its name as the system spells it, in bytes: Qt's names are
// Unicode, and a name that is not UTF-8 does not survive the trip. False, with a sentence for
// the player, for a file that is missing, a folder, not a regular file (a pipe or a device,
// which a read could wait on for ever) or unreadable.
bool openForReading(QFile& file, const std::filesystem::path& path, std::string* error);

// The name a local file's URL gives, in the system's bytes: a dropped file's URL keeps them.
std::filesystem::path nativePathOf(const QUrl& url);

} // namespace tuneimport
