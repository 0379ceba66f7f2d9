#pragma once

// Reading a settings array whose stored size may be damaged. QSettings keeps an array's entries
// as "<name>/<n>/<key>" from 1 and their count as "<name>/size"; a reader that trusts the count
// loops over entries that are not there (a size of 2147483647 never ends). Readers walk the
// entries present instead.

#include <vector>

class QSettings;

// Call inside beginReadArray(name), which returned `claimedSize`: the indexes to pass to
// setArrayIndex, in order, of the entries the store really holds within that size. Warns once
// when the size claims more.
std::vector<int> presentArrayIndexes(QSettings& store, int claimedSize, const char* name);
