#pragma once

// The settings store as a file: Qt rewrites it whole through a temporary file and a rename, so
// a program killed while saving leaves the previous file; a file that cannot be read in full
// (a disk fault, a careless edit) is copied aside before anything is saved over it.

#include <QString>

#include <optional>

struct UnreadableSettings
{
    QString file;     // the store, which goes on with what could be read
    QString keptCopy; // the file as it was found; empty when even the copy failed
};

// Call before anything is saved. Empty when the store reads cleanly or does not exist yet.
std::optional<UnreadableSettings> keepCopyOfUnreadableSettings();
