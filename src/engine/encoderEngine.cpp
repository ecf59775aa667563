#include "engine/encoderEngine.h"

#include "app/FileList.h"
#include "batch/GlobalProperties.h"
#include "engine/CombinedPdf.h"
#include "engine/OutputNaming.h"
#include "imaging/Image.h"
#include "platform/Trash.h"

#include <QFileInfo>

#include <vips/vips.h>

using namespace engine;

encoderEngine::encoderEngine(FileList* files, QObject* parent) : QThread(parent), files_(files) {}

encoderEngine::~encoderEngine() { wait(); }

void encoderEngine::run() {
    started_ = true;
    Event_Run();
}

QString encoderEngine::getFormat(const QString& source) const { return engine::getFormat(encodeFormat, source); }

FileContext encoderEngine::contextForFile() const {
    FileContext ctx;
    ctx.outputFolder = GlobalProperties::outputFolder();
    ctx.histrogramIniDone = GlobalProperties::histrogramIniDone.load();
    ctx.levels = GlobalProperties::levels();
    ctx.dateValue = GlobalProperties::dateValue();
    ctx.IsOSLion = GlobalProperties::IsOSLion.load();
    ctx.IsOSMavericks = GlobalProperties::IsOSMavericks.load();
    return ctx;
}

void encoderEngine::record(const Outcome& o) {
    {
        QMutexLocker lock(&mutex_);
        outcomes_.push_back(o);
    }
    Q_EMIT fileDone(o.source, o.output, o.ok, o.reason);
}

QVector<encoderEngine::Outcome> encoderEngine::outcomes() const {
    QMutexLocker lock(&mutex_);
    return outcomes_;
}

QVector<encoderEngine::Outcome> encoderEngine::failures() const {
    QVector<Outcome> out;
    for (const Outcome& o : outcomes())
        if (!o.ok || !o.reason.isEmpty()) out.push_back(o);
    return out;
}

namespace {

// The source goes only when its output is really there and is another, non-empty file.
bool safeToTrash(const QString& source, const QString& output) {
    const QFileInfo out(output);
    return out.exists() && out.isFile() && out.size() > 0 && !isSameFile(source, output);
}

void keepDates(const QString& source, const QString& output) {
    // Linux cannot set a creation (birth) time: the modification time is what is kept.
    const QDateTime modified = platform::FileRef(source).modificationDate();
    if (modified.isValid()) platform::FileRef(output).setModificationDate(modified);
}

void moveSourceToTrash(const QString& source, const QString& output, QString* problem) {
    if (!safeToTrash(source, output)) {
        *problem = QStringLiteral("the source was kept: its output is missing or empty");
        return;
    }
    QString err;
    if (!platform::moveToTrash(platform::FileRef(source), &err)) *problem = QStringLiteral("could not move the source to the Trash: ") + err;
}

} // namespace

void encoderEngine::afterFile(const QString& source, const FileResult& r, quint64 id) {
    Outcome o{source, r.ok ? r.output : QString(), r.reason, r.ok};
    if (!r.ok) {
        // A failed file keeps its state and its source: it is listed, never marked or trashed.
        record(o);
        return;
    }
    ++GlobalProperties::fototeller;
    if (files_) files_->setSubtitle(id, FileList::readyMark());
    if (GlobalProperties::PrefKeepOriginalData) keepDates(source, r.output);
    if (PrefMovetotrash) {
        QString problem;
        moveSourceToTrash(source, r.output, &problem);
        if (!problem.isEmpty()) o.reason = problem;
    }
    if (!r.problems.isEmpty()) o.reason = (o.reason.isEmpty() ? QString() : o.reason + "; ") + r.problems.join("; ");
    record(o);
}

void encoderEngine::Event_Run() {
    imaging::ensureVips();
    processDone = false;
    GlobalProperties::setOpeninFinderFile({});
    GlobalProperties::fototeller = 0;
    DestinationFolderName = cleanFolderName(DestinationFolderName);

    CombinedPdf pdf;
    QVector<quint64> pageIds; // entries marked for a page of the document, until it is written
    QString inWork;
    try {
        for (int index = 0;; ++index) {
            if (!files_) break;
            const auto entry = files_->at(index);
            if (!entry) break;
            if (FileList::isReady(entry->subtitle)) continue;
            GlobalProperties::setProgressText(entry->path);
            if (GlobalProperties::cancelProcess) break;
            inWork = entry->path;
            if (onFileStarted) onFileStarted(index);

            const FileContext ctx = contextForFile();
            const OutputFormat fmt = lookupFormat(getFormat(entry->path), encodePDFSeperated);
            FileResult r;
            if (fmt.combinedPdf) {
                r = pdf.addFile(*this, ctx, entry->path);
                if (r.ok) {
                    // The document is written when it closes: the source's after-file work that
                    // needs the output (Trash) waits for that.
                    ++GlobalProperties::fototeller;
                    files_->setSubtitle(entry->id, FileList::readyMark());
                    pageIds << entry->id;
                    Outcome o{entry->path, r.output, r.problems.join("; "), true};
                    record(o);
                } else {
                    afterFile(entry->path, r, entry->id);
                }
            } else {
                r = convertToFile(*this, ctx, entry->path, fmt.extension, fmt.typeIdentifier,
                                  [](const QString& out) { GlobalProperties::setProgresstext2(out); });
                if (r.ok) GlobalProperties::setOpeninFinderFileIfEmpty(r.output);
                afterFile(entry->path, r, entry->id);
            }
            inWork.clear();
        }
    } catch (const std::exception& e) {
        record({inWork, {}, QStringLiteral("unexpected error: ") + QString::fromUtf8(e.what()), false});
    } catch (...) {
        record({inWork, {}, QStringLiteral("unexpected error"), false});
    }

    const QString pdfError = pdf.close();
    if (!pdfError.isEmpty() && files_) {
        // The document was not written: its pages' entries are not converted after all.
        for (quint64 id : pageIds) files_->setSubtitle(id, QString());
        GlobalProperties::fototeller -= pageIds.size();
    }
    // The document takes its first source's date before any source goes to the Trash.
    if (GlobalProperties::PrefKeepOriginalData && pdfError.isEmpty() && !pdf.pages().isEmpty())
        keepDates(pdf.pages().first(), pdf.documentPath());
    if (!pdf.pages().isEmpty()) {
        QMutexLocker lock(&mutex_);
        for (Outcome& o : outcomes_) {
            if (!o.ok || !pdf.pages().contains(o.source)) continue;
            if (!pdfError.isEmpty()) {
                o.ok = false;
                o.reason = pdfError;
                continue;
            }
            if (PrefMovetotrash) {
                QString problem;
                moveSourceToTrash(o.source, pdf.documentPath(), &problem);
                if (!problem.isEmpty()) o.reason = problem;
            }
        }
    }
    vips_thread_shutdown();
    processDone = true;
}
