#pragma once
// Painters of the program's pictures and templates. Each writes its files into a folder and returns
// false, with a message on stderr, when a file cannot be written.

#include <QString>

namespace art {
bool paintHudPictures(const QString& folder);
bool paintWindowPictures(const QString& folder);
bool paintTemplates(const QString& folder);
} // namespace art
