/*
 * Closes a batch and reports on it. finish() first settles the shared state, which is the progress
 * sheet, the timer and the converting flag; then, given an engine, it runs the end steps in order
 * and hands the engine's outcomes to BatchReport::showFor(). That keeps one window, found again
 * through gReport, and refills it with the texts of headingText() and rowText(). What finish()
 * asks of the desktop goes through hooks(), whose members can be replaced and are put back by
 * resetHooks().
 */
#include "app/BatchEnd.h"

#include "app/MainWindow.h"
#include "app/ShellLinks.h"
#include "app/ToolbarButtons.h"
#include "batch/GlobalFunctions.h"
#include "batch/PrefWindow.h"
#include "core/GlobalProperties.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace BatchEnd {

namespace {

Hooks defaults() {
    Hooks h;
    h.applicationActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    h.requestAttention = [](QWidget* window) { QApplication::alert(window); };
    return h;
}

} // namespace

// Built on the first call and handed out by reference, so a replaced member stays in force until
// resetHooks(). Both members must stay callable, because finish() does not test them for being
// empty.
Hooks& hooks() {
    static Hooks h = defaults();
    return h;
}

void resetHooks() {
    hooks() = defaults();
}

void finish(MainWindow* window, QTimer* progressTimer, const encoderEngine* engine) {
    // The sheet takes the last progress as it goes.
    ShellLinks::outputSheetProgressTick(true);
    if (progressTimer) progressTimer->stop();
    // Cleared before the engine is tested, so a batch that ends without an engine also leaves the
    // converting state.
    GlobalProperties::isConverting = false;
    if (!engine) return;

    if (!hooks().applicationActive()) hooks().requestAttention(window);

    const QString first = GlobalProperties::OpeninFinderFile();
    // Unlike the removal below, this follows the check box as it stands at the end of the batch.
    // An empty path skips the reveal.
    if (PrefWindow::instance()->PrefOpenInFinder->isChecked() && !first.isEmpty())
        GlobalFunctions::Reveal(first);

    // What the engine did decides, not the check box as it is now: the box may have changed
    // while the batch ran, and entries whose sources are still there must stay.
    if (engine->PrefMovetotrash) ToolbarCommands::removeConverted(window);

    // Files stopped by a cancel are neither counted nor listed: the user stopped them.
    BatchReport::showFor(window, engine->failures(), engine->finishedCount());
}

} // namespace BatchEnd

// The report ---------------------------------------------------------------------------------

namespace {

// The dialog deletes itself on close and also goes with its parent. The QPointer then turns null
// instead of dangling, which tells showFor() to build a new one.
QPointer<BatchReport> gReport;

QString files(int n) {
    return n == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(n);
}

} // namespace

// Outcomes that are not ok count as failures, the others as notes, and each group adds its own
// sentence. Two failures and one note with taken at 12 give "2 of 12 files could not be converted.
// They stay in the list, unmarked. 1 converted file has a note." No outcomes give an empty text.
QString BatchReport::headingText(const QVector<encoderEngine::Outcome>& problems, int taken) {
    const int failed =
        int(std::count_if(problems.begin(), problems.end(), [](const auto& o) { return !o.ok; }));
    const int noted = int(problems.size()) - failed;
    // Keeps the total from falling below the number of outcomes: with taken at 1 and three
    // outcomes, two of them failed, the heading says "2 of 3 files".
    taken = std::max(taken, int(problems.size()));
    QString text;
    if (failed > 0)
        text = QStringLiteral("%1 of %2 could not be converted. %3 in the list, unmarked.")
                   .arg(failed)
                   .arg(files(taken))
                   .arg(failed == 1 ? QStringLiteral("It stays") : QStringLiteral("They stay"));
    if (noted > 0) {
        if (!text.isEmpty()) text += QLatin1Char(' ');
        text += noted == 1 ? QStringLiteral("1 converted file has a note.")
                           : QStringLiteral("%1 converted files have a note.").arg(noted);
    }
    return text;
}

QString BatchReport::rowText(const encoderEngine::Outcome& outcome) {
    return outcome.ok ? QStringLiteral("Converted; ") + outcome.reason
                      : QStringLiteral("Not converted: ") + outcome.reason;
}

BatchReport::BatchReport(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("BatchReport"));
    setWindowTitle(QStringLiteral("Conversion Report"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    resize(640, 300);
    auto* layout = new QVBoxLayout(this);
    heading_ = new QLabel(this);
    heading_->setObjectName(QStringLiteral("heading"));
    heading_->setWordWrap(true);
    QFont bold = heading_->font();
    bold.setBold(true);
    heading_->setFont(bold);
    layout->addWidget(heading_);
    rows_ = new QTableWidget(0, 2, this);
    rows_->setObjectName(QStringLiteral("rows"));
    rows_->setHorizontalHeaderLabels({QStringLiteral("File"), QStringLiteral("What happened")});
    rows_->verticalHeader()->hide();
    rows_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rows_->setSelectionBehavior(QAbstractItemView::SelectRows);
    rows_->setAlternatingRowColors(true);
    rows_->setShowGrid(false);
    rows_->setWordWrap(true);
    rows_->setTextElideMode(Qt::ElideMiddle);
    rows_->horizontalHeader()->setStretchLastSection(true);
    rows_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A long reason takes as many lines as it needs at the column's width.
    connect(rows_->horizontalHeader(), &QHeaderView::sectionResized, rows_,
            [this] { rows_->resizeRowsToContents(); });
    layout->addWidget(rows_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

BatchReport* BatchReport::current() {
    return gReport;
}

BatchReport* BatchReport::showFor(QWidget* parent, const QVector<encoderEngine::Outcome>& problems,
                                  int taken) {
    if (problems.isEmpty()) return nullptr;
    // An open report is refilled only if it already belongs to this parent; otherwise it is
    // deleted at once, which also clears gReport, so the next line builds one under the new
    // parent.
    if (gReport && gReport->parentWidget() != parent) delete gReport.data();
    if (!gReport) gReport = new BatchReport(parent);
    BatchReport* r = gReport;
    r->heading_->setText(headingText(problems, taken));
    r->rows_->setRowCount(int(problems.size()));
    for (int i = 0; i < problems.size(); ++i) {
        const encoderEngine::Outcome& o = problems[i];
        auto* file = new QTableWidgetItem(QFileInfo(o.source).fileName());
        // The cell shows only the file name, so the full path in the tooltip tells apart files of
        // the same name from different folders.
        file->setToolTip(o.source);
        auto* what = new QTableWidgetItem(rowText(o));
        what->setToolTip(rowText(o));
        // The table takes ownership and deletes the item that was in the cell before, so a reused
        // report needs no clearing first.
        r->rows_->setItem(i, 0, file);
        r->rows_->setItem(i, 1, what);
    }
    r->rows_->resizeColumnToContents(0);
    // Adds 12 pixels of room but stops at 240, so a long name cannot crowd out the reason: a
    // fitted width of 150 becomes 162, and 300 becomes 240.
    r->rows_->setColumnWidth(0, std::min(r->rows_->columnWidth(0) + 12, 240));
    r->show();
    r->raise();
    // Row heights depend on the wrapped text, so they are fitted again once the window is shown
    // and the last column has stretched to its real width.
    r->rows_->resizeRowsToContents();
    return r;
}
