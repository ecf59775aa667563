#pragma once
// The one PDF document that collects every file of a run whose output is PDF while "Create one
// PDF file." is on: created at the first such file and named after it, one page per file in
// batch order, closed when the run ends (on every path). Engine thread only.

#include "engine/ConvertFile.h"
#include "engine/EngineSettings.h"

#include <QStringList>

#include <memory>

namespace imaging {
class PdfDocument;
}

namespace engine {

// The page size in points for a picture of w x h pixels: at most 500 on the longer side.
void pdfPageSize(int w, int h, int* pageW, int* pageH);

class CombinedPdf {
public:
    CombinedPdf();
    ~CombinedPdf();

    FileResult addFile(const EngineSettings& s, const FileContext& ctx, const QString& source);
    // Writes the document under its name; the error text, or empty when it was written (or when
    // there was no document).
    QString close();

    QString documentPath() const { return documentPath_; }
    // The sources that have a page, in order.
    const QStringList& pages() const { return pages_; }

private:
    bool firstPage_ = true;
    QString documentPath_;
    QString openError_;
    std::unique_ptr<imaging::PdfDocument> doc_;
    QStringList pages_;
};

} // namespace engine
