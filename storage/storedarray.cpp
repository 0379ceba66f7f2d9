/*
 * Lists the numbered groups of an open settings array instead of counting up to its claimed size,
 * so the work depends on what is stored.
 */
#include "storage/storedarray.h"

#include <QDebug>
#include <QSettings>

#include <algorithm>

std::vector<int> presentArrayIndexes(QSettings& store, int claimedSize, const char* name)
{
    std::vector<int> indexes;
    for (const QString& group : store.childGroups()) {
        bool ok = false;
        const int number = group.toInt(&ok);
        // Groups count from 1 and setArrayIndex from 0: group "3" becomes index 2.
        if (ok && number >= 1 && number <= claimedSize)
            indexes.push_back(number - 1);
    }
    std::sort(indexes.begin(), indexes.end());
    if (std::ssize(indexes) < claimedSize)
        qWarning().noquote() << "Settings: the list" << name << "claims" << claimedSize
                             << "entries but holds" << indexes.size() << "- reading those";
    return indexes;
}
