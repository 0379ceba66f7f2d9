#pragma once

// Tunes from other programs' files: a Standard MIDI File (.mid, .midi), a MusicXML score
// (.musicxml, .xml) or a compressed one (.mxl) becomes the ABC text of one tune, which the
// melody library keeps like any other. The file's content decides how it is read; its name's
// ending only when the content says nothing. GUI thread or any other.

#include <string>

namespace tuneimport {

// The ABC text of the file's tune, which abc::parse reads back to the same notes; an empty
// string and a sentence for the player in `error` when the file cannot give one.
std::string toAbc(const std::string& path, std::string* error);

} // namespace tuneimport
