#pragma once
// The one PDF document that collects every file of a run whose output is PDF while "Create one
// PDF file." is on: created at the first such file and named after it, one page per file in
// batch order, closed when the run ends (on every path). A page's pixels are made by
// makePdfPage on any thread; the document itself is the engine thread's alone.

#include "engine/ConvertFile.h"
#include "engine/EngineSettings.h"
#include "engine/OutputNaming.h"
#include "imaging/Image.h"

#include <QStringList>

#include <memory>

namespace imaging {
class PdfDocument;
}

namespace engine {

class StopToken;

// The page size in points for a picture of w x h pixels: at most 500 on the longer side.
void pdfPageSize(int w, int h, int* pageW, int* pageH);

// One source made into its page: read, picture steps, filter chain, and its pixels computed, so
// adding it to the document only draws. On failure result holds the reason and image is null.
struct PdfPage {
    FileResult result;
    imaging::Image image;
};
// A stop (may be null) ends the work between its steps (result.cancelled).
PdfPage makePdfPage(const EngineSettings& s, const FileContext& ctx, const QString& source,
                    StopToken* stop = nullptr);

class CombinedPdf {
public:
    CombinedPdf();
    ~CombinedPdf();

    // Adds the page made of source, in batch order. The first page names the document after its
    // source (claimed in claims when given) and opens it; a failed page is passed back as it came.
    FileResult addPage(const EngineSettings& s, const QString& outputFolder, const QString& source,
                       const PdfPage& page, OutputNameClaims* claims = nullptr);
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
