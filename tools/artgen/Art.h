#pragma once
// Painters of the program's pictures and templates. Each writes its files into a folder and returns
// false, with a message on stderr, when a file cannot be written.

#include <QString>

#include <QImage>

namespace art {
// Writes image as folder/name (PNG or TIFF by the name); false, with a message on stderr, on failure.
bool savePicture(const QImage& image, const QString& folder, const QString& name);
bool paintHudPictures(const QString& folder);
bool paintWindowPictures(const QString& folder);
bool paintTemplates(const QString& folder);
// The program's icon, vantrell.png, 256 x 256.
bool paintAppIcon(const QString& folder);
} // namespace art
