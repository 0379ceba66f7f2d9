#pragma once

// A file's size as a sentence for the player shows it: "640 bytes", "64 KB", "1.5 MB", "200 MB".

#include <string>

std::string sizeText(long long bytes);
