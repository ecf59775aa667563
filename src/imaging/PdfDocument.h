#pragma once
// A PDF document of image pages, on cairo's PDF surface. open() starts it, addPage() draws one
// image scaled into a page box of the given size in points (1/72 inch), close() finishes it.
// The document is written into a temporary file in the target folder, through that folder held
// open (never by a path), and renamed over the final name at close(), so readers never see a
// half-written PDF and a failed document leaves an existing file untouched. Destroying an open
// document closes it (the pages made so far are kept). A document with no page writes nothing.
// Page pixels are stored losslessly (Flate); a page may instead embed the source's own JPEG data
// when the image is that JPEG unchanged. One thread at a time; never throws.

#include "imaging/Image.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace imaging {

class PdfDocument {
public:
    PdfDocument();
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // False with error() when the folder is missing or not writable, or a document is open.
    bool open(const QString& path, const QString& title);
    bool isOpen() const;
    // Draws image over the whole page box (pageWidthPts x pageHeightPts, each 1..14400 points).
    // originalJpeg, when given, must be the JPEG file the image was decoded from, unmodified;
    // data that does not match the image's size is ignored.
    bool addPage(const Image& image, double pageWidthPts, double pageHeightPts,
                 const QByteArray& originalJpeg = {});
    int pageCount() const;
    // Finishes the document and moves it to its final name. True when the file is complete.
    bool close();
    QString error() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace imaging
