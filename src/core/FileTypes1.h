#pragma once
// The kinds of image file the user can hand over one by one (JPEG, PNG, TIFF), and the filter
// text that names them. A filter is type names, each followed by ";". A file passes a filter
// when its extension, in any letter case, is one of the named types' extensions.
// _Initialize runs once at start-up, before any window; afterwards everything here is read-only
// and safe on any thread.

#include <QString>
#include <QStringList>

namespace FileTypes1 {

struct FileType {
    QString Name;
    QString Extensions; // ".jfif;.jpe;.jpeg;.jpg"
    QString MacType;
    QString MacCreator;
    // The extensions without their dots, lower case.
    QStringList extensionList() const;
};

// Creates and registers the three types; a second call changes nothing.
void _Initialize();

// The registered types (empty until _Initialize).
const FileType* pJpeg();
const FileType* pPng();
const FileType* pTiff();

// "image/jpeg;image/png;image/tiff;"
QString All();

// The registered type of this name, or null.
const FileType* registered(const QString& name);
// Whether a file name passes the filter. Names in the filter that are not registered match
// nothing.
bool passes(const QString& filter, const QString& fileName);
// The filter as a file dialog's name filter, e.g. "Images (*.jpg *.JPG ...)".
QString dialogNameFilter(const QString& filter);

} // namespace FileTypes1
