/*
 * Turns sources into pages and gathers them in one PDF document. makePdfPage does the costly work
 * without touching the document: it reads, runs the picture steps and computes the pixels. addPage
 * then takes the finished pages one at a time, opening the document at the first good one, and
 * close ends it. A failure to name or open the document is remembered and reported for every later
 * good page.
 */
#include "engine/CombinedPdf.h"

#include "engine/ConvertSteps.h"
#include "engine/OutputNaming.h"
#include "engine/PictureSteps.h"
#include "engine/StopToken.h"
#include "engine/TextValue.h"
#include "imaging/ImageSource.h"
#include "imaging/PdfDocument.h"

#include <algorithm>

namespace engine {

void pdfPageSize(int w, int h, int* pageW, int* pageH) {
    *pageW = w;
    *pageH = h;
    // 2000 x 1000 gives a factor of 0.25 and a page of 500 x 250, while 400 x 300 stays as it is.
    // For 10000 x 5 the height comes to 0.25, which the lower bound lifts to 1.
    if (w > 500 || h > 500) {
        const double f = std::min(500.0 / h, 500.0 / w);
        // A sliver of a picture still gets a page at least one point across.
        *pageW = std::max(1, whole(w * f));
        *pageH = std::max(1, whole(h * f));
    }
}

// Defined here because the header only declares PdfDocument, and unique_ptr needs the complete
// type to destroy it.
CombinedPdf::CombinedPdf() = default;
CombinedPdf::~CombinedPdf() = default;

PdfPage makePdfPage(const EngineSettings& s, const FileContext& ctx, const QString& source, StopToken* stop) {
    PdfPage page;
    FileResult& result = page.result;
    // Replaces whatever result holds, so a stop is reported as a stop even if a step has already
    // written a reason.
    const auto stopped = [&] {
        result = stoppedResult(QString());
        return page;
    };
    if (!goOn(stop)) return stopped();
    // Locals are destroyed in reverse order, so these two guards end after the source, the work
    // state and the image declared below them.
    const TrimVipsCache trimAfterFile;
    const ReleaseHeld releaseHeld(stop);
    imaging::ImageSource src(source);
    FileWork work;
    work.levels = ctx.levels;
    work.mayStream = true;
    work.stop = stop;
    imaging::Image image;
    platform::DictionaryRef props;
    // Only Scale runs on pages; scale to fit leaves their size alone.
    const bool read = readSource(s, s.encodeResolution == 1 ? 1 : 0, s.encodeWidth, s.encodeHeight, src, work,
                                 &props, &image, &result.reason);
    // Asked before the read's outcome, because a read cut short by a stop may look like a failure.
    if (!goOn(stop)) return stopped();
    if (!read) return page;
    const QString exifDate =
        s.encodeTextWatermark && s.encodeaddWatermarkDate ? exifDateOriginal(props) : QString();

    // Pages get no transparency removal, no scale to fit, no levels and no colour-space rule.
    if (s.encodeResolution == 1)
        image = DoScaling(s, work, image, whole(Val(s.encodeWidth)), whole(Val(s.encodeHeight)));
    if (!goOn(stop, image)) return stopped();
    // Has to succeed before the steps below use the image; a failure leaves its reason in
    // work.fatal.
    if (!settleStreamed(work, &image)) {
        if (!goOn(stop)) return stopped();
        result.reason = work.fatal;
        return page;
    }
    if (!goOn(stop, image)) return stopped();
    if (s.encodeRotate > 0 || s.encodeHorizontalMirror || s.encodeVerticalMirror)
        image = DoRotate(s, work, image);
    if (!goOn(stop, image)) return stopped();
    if (s.encodeAutoLevel) image = DoAutoLevel(s, work, image);
    if (!goOn(stop, image)) return stopped();
    image = applyWatermark(s, work, image, exifDate);
    if (!goOn(stop, image)) return stopped();
    image = runFilterChain(s, work, image, ctx.IsOSLion, ctx.IsOSMavericks);
    if (!goOn(stop, image)) return stopped();
    // The steps hand back an image even when they fail, so their failure is looked for here, once
    // the chain is done.
    if (!work.fatal.isEmpty()) {
        result.reason = work.fatal;
        return page;
    }
    // The steps are only a recipe until pixels are asked for: compute them here, on the thread
    // that made the page, not in the document's turn.
    try {
        // copy_memory makes libvips run the whole pipeline, so an error belonging to an earlier
        // step can first appear here as an exception.
        page.image = image.withPixels(image.pixels().copy_memory());
    } catch (const vips::VError& e) {
        if (!goOn(stop)) return stopped();
        result.reason = QString::fromUtf8(e.what()).trimmed();
        return page;
    }
    if (!goOn(stop)) return stopped();
    result.ok = true;
    result.problems = work.problems;
    return page;
}

FileResult CombinedPdf::addPage(const EngineSettings& s, const QString& outputFolder, const QString& source,
                                const PdfPage& page, OutputNameClaims* claims) {
    // Returned before firstPage_ is touched, so a failed source neither names nor opens the
    // document; the first good page does.
    if (!page.result.ok) return page.result;
    FileResult result;
    if (firstPage_) {
        // Cleared before the attempt, so opening is tried once and not again for each page.
        firstPage_ = false;
        const NamingResult named = CreateOutputFile(s, outputFolder, source, ".pdf", claims);
        if (named.path.isEmpty()) {
            openError_ = named.error;
        } else {
            documentPath_ = named.path;
            doc_ = std::make_unique<imaging::PdfDocument>();
            if (!doc_->open(documentPath_, QStringLiteral("Picture"))) {
                openError_ = doc_->error();
                // A null doc_ is what marks the document as missing, for the check below and for
                // close().
                doc_.reset();
            }
        }
    }
    if (!doc_) {
        // Not passed over silently: without a document the file has no output.
        result.reason = QStringLiteral("the PDF document could not be created: ") + openError_;
        return result;
    }
    int W = 0, H = 0;
    pdfPageSize(page.image.width(), page.image.height(), &W, &H);
    if (!doc_->addPage(page.image, W, H)) {
        result.reason = doc_->error();
        return result;
    }
    // Listed only once drawn, so pages() matches the document's pages in order.
    pages_ << source;
    result.ok = true;
    result.output = documentPath_;
    result.problems = page.result.problems;
    return result;
}

QString CombinedPdf::close() {
    if (!doc_) return {};
    const bool ok = doc_->close();
    // The text is copied out before reset() destroys the document holding it. A second close()
    // finds no document and returns empty, and no page can be added after the first.
    const QString err = ok ? QString() : doc_->error();
    doc_.reset();
    return err;
}

} // namespace engine
