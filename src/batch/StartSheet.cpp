#include "batch/StartSheet.h"

#include "batch/BatchHooks.h"
#include "batch/GlobalFunctions.h"
#include "core/GlobalProperties.h"
#include "platform/EventLoop.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "widgets/AKCore.h"
#include "widgets/BundleResources.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryFile>
#include <QTimer>

#include <algorithm>

namespace {

QPointer<StartSheet> gInstance;

// The faint background picture behind the panel; it stays when the panel slides.
class SheetCanvas : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter g(this);
        g.setOpacity(0.1); // drawn at a tenth of its opacity
        const QImage& picture = BundleResources::ConvertImage();
        if (!picture.isNull()) g.drawImage(0, 0, picture);
    }
};

QLabel* label(const char* name, const QString& text, Qt::Alignment align, const QRect& r, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setAlignment(align | Qt::AlignVCenter);
    l->setGeometry(r);
    return l;
}

QLineEdit* field(const char* name, const QRect& r, QWidget* parent) {
    auto* f = new QLineEdit(parent);
    f->setObjectName(name);
    f->setGeometry(r);
    return f;
}

QPushButton* button(const char* name, const QString& caption, const QRect& r, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(r);
    b->setAutoDefault(false); // only the default button answers Return
    return b;
}

QCheckBox* checkBox(const char* name, const QString& caption, const QRect& r, QWidget* parent) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    c->setGeometry(r);
    return c;
}

} // namespace

StartSheet* StartSheet::instance() {
    if (!gInstance) gInstance = new StartSheet;
    return gInstance;
}

StartSheet::StartSheet() : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("StartSheet");
    setFixedSize(450, 219);
    setWindowModality(Qt::WindowModal);
    setSizeGripEnabled(false);

    Canvas1 = new SheetCanvas(this);
    Canvas1->setObjectName("Canvas1");
    Canvas1->setGeometry(-15, -26, 345, 315);

    PagePanel1 = new QStackedWidget(this);
    PagePanel1->setObjectName("PagePanel1");
    PagePanel1->setGeometry(0, 0, 900, 219);
    auto* page = new QWidget;
    PagePanel1->addWidget(page);
    PagePanel1->addWidget(new QWidget);
    PagePanel1->setCurrentIndex(0);

    const auto L = Qt::AlignLeft, R = Qt::AlignRight;
    encodePrefix = field("encodePrefix", {333, 144, 97, 24}, page);
    Label2 = label("Label2", "Prefix:", R, {52, 144, 69, 23}, page);
    encodeSuffix = field("encodeSuffix", {134, 144, 97, 24}, page);
    Label1 = label("Label1", "Suffix:", R, {233, 144, 88, 23}, page);
    DestinationPath = field("DestinationPath", {134, 87, 296, 24}, page);
    // Only shows the folder Set Folder chose: no cursor and no keyboard focus, so nothing typed can
    // seem to reach it; its text can still be selected with the mouse and copied from its menu.
    DestinationPath->setReadOnly(true);
    DestinationPath->setFocusPolicy(Qt::NoFocus);
    DestinationPath->setCursor(Qt::ArrowCursor);
    // Drawn on the sheet's own background: a value shown, not a place to type.
    QPalette shown = DestinationPath->palette();
    shown.setColor(QPalette::Base, shown.color(QPalette::Window));
    DestinationPath->setPalette(shown);
    PushButton3 = button("PushButton3", "Set Folder", {21, 87, 100, 24}, page);
    EncodetoSameFolder =
        checkBox("EncodetoSameFolder", "Write to same folder as source.", {21, 51, 422, 23}, page);
    EncodeOverwriteFiles =
        checkBox("EncodeOverwriteFiles", "Overwrite Image files.", {21, 24, 422, 22}, page);
    ProgressBar1 = new QProgressBar(page);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setGeometry(491, 38, 374, 22);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    Label3 = label("Label3", "Converting Photos..", L, {506, 59, 341, 21}, page);
    ProgressLabrl = label("ProgressLabrl", QString(), L, {506, 91, 368, 21}, page);
    ProgressLabrl1 = label("ProgressLabrl1", QString(), L, {506, 116, 368, 21}, page);
    for (QLabel* l : {ProgressLabrl, ProgressLabrl1}) {
        QFont f = l->font();
        f.setPixelSize(10);
        l->setFont(f);
    }
    PushButton1 = button("PushButton1", "Convert", {342, 177, 88, 22}, page);
    PushButton1->setDefault(true);
    PushButton2 = button("PushButton2", "Cancel", {233, 177, 88, 22}, page);
    PushButton4 = button("PushButton4", "Stop", {630, 177, 92, 22}, page);
    DestinationFolderName = field("DestinationFolderName", {134, 114, 296, 24}, page);
    Label4 = label("Label4", "Optional Folder:", R, {10, 116, 111, 23}, page);

    setTabOrder(DestinationFolderName, encodeSuffix);
    setTabOrder(encodeSuffix, encodePrefix);
    // The first field that takes typing has the focus when the sheet first shows.
    DestinationFolderName->setFocus();

    connect(PushButton3, &QPushButton::clicked, this, &StartSheet::PushButton3_Action);
    connect(EncodetoSameFolder, &QCheckBox::toggled, this, &StartSheet::EncodetoSameFolder_Action);
    connect(PushButton1, &QPushButton::clicked, this, &StartSheet::PushButton1_Action);
    connect(PushButton2, &QPushButton::clicked, this, &StartSheet::PushButton2_Action);
    connect(PushButton4, &QPushButton::clicked, this, &StartSheet::PushButton4_Action);
    PagePanel1_Open();
}

QString StartSheet::pathText(const QString& folder) {
    return folder.endsWith('/') ? folder : folder + '/';
}

bool StartSheet::folderWritable(const QString& folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
    QTemporaryFile probe(folder + QStringLiteral("/.vantrell-write-test-XXXXXX"));
    return probe.open(); // removed again when it goes out of scope
}

QString StartSheet::defaultFolderName(const QString& shortDate) {
    return QStringLiteral("Image_") + QString(shortDate).replace('/', '_');
}

void StartSheet::PagePanel1_Open() {
    DestinationFolderName->setText(
        defaultFolderName(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat)));
}

void StartSheet::setDestinationPath(const QString& folder) {
    DestinationPath->setText(pathText(folder));
}

void StartSheet::PushButton3_Action() {
    const QString start = platform::SpecialFolder::Pictures().posixPath();
    const QString chosen = batch::batchHooks().chooseFolder(this, "Output Folder", "Select Folder", start);
    platform::DoEvents();
    if (chosen.isEmpty()) return;
    if (folderWritable(chosen)) {
        GlobalProperties::setOutputFolder(chosen);
        setDestinationPath(chosen);
    } else {
        platform::MsgBox(pathText(chosen) + QStringLiteral("\n\nYou have no writing permittion"));
    }
}

void StartSheet::EncodetoSameFolder_Action() {
    const bool own = !EncodetoSameFolder->isChecked();
    PushButton3->setEnabled(own);
    DestinationPath->setEnabled(own);
}

void StartSheet::PushButton1_Action() {
    switch (state_) {
    case State::Ready:
        break;
    case State::Converting:
        if (GlobalProperties::isConverting) {
            // Convert reads "Cancel" while a batch runs.
            GlobalProperties::cancelProcess = true;
            GlobalProperties::isConverting = false;
            PushButton1->setText("Convert");
        }
        state_ = State::Stopping;
        return;
    case State::Hidden:
    case State::Starting:
    case State::Stopping:
        return; // a batch is on its way, or still finishing its file
    }

    state_ = State::Starting;
    PushButton1->setDefault(false);
    PushButton4->hide();
    PushButton1->setText("Cancel");
    PushButton2->hide();
    ProgressBar1->setValue(0);
    if (PagePanel1->x() == 0) {
        const QRect r = PagePanel1->geometry();
        AKCore::Animate(PagePanel1, QRect(r.x() - 450, 0, r.width(), r.height()), 1.0, 5);
    }
    QTimer::singleShot(kStartWaitMs, this, &StartSheet::finishStart);
}

void StartSheet::finishStart() {
    if (state_ != State::Starting) return;
    PushButton4->show();
    if (GlobalFunctions::startBatchProcess()) {
        state_ = State::Converting;
        return;
    }
    // The engine of the last batch is still finishing its file: nothing started.
    backToReady();
}

void StartSheet::backToReady() {
    state_ = State::Ready;
    PagePanel1->move(0, 0);
    PushButton1->setText("Convert");
    PushButton1->setDefault(true);
    PushButton2->show();
}

void StartSheet::PushButton2_Action() {
    if (state_ != State::Ready) return;
    GlobalProperties::isConverting = false;
    hideSheet();
}

void StartSheet::PushButton4_Action() {
    if (state_ != State::Converting && state_ != State::Stopping) return;
    GlobalProperties::cancelProcess = true;
    GlobalProperties::isConverting = false;
    PushButton1->setDefault(true);
    PushButton1->setText("Convert");
    state_ = State::Stopping;
}

bool StartSheet::openForBatch(QWidget* parent, int count) {
    if (state_ != State::Hidden) return false;
    PagePanel1->move(0, 0);
    if (parent && parentWidget() != parent) setParent(parent, windowFlags());
    if (parent) {
        // Dropped from the top of the parent's content (under its menus and toolbar), centred,
        // as a sheet is.
        auto* main = qobject_cast<QMainWindow*>(parent);
        QWidget* content = main && main->centralWidget() ? main->centralWidget() : parent;
        const QPoint top = content->mapToGlobal(QPoint(0, 0));
        move(top.x() + (content->width() - width()) / 2, top.y());
    }
    state_ = State::Ready;
    show();
    // Above its window whatever was raised meanwhile (a drop brings the main window forward):
    // left below it, the modal sheet would block every click without being seen.
    raise();
    activateWindow();
    PushButton1->setText("Convert");
    ProgressLabrl->clear();
    ProgressLabrl1->clear();
    ProgressBar1->setRange(0, std::max(count, 1));
    ProgressBar1->setValue(0);
    return true;
}

void StartSheet::cancelByMainWindow() {
    PushButton1->setText("Convert");
    PushButton1->setDefault(true);
    PushButton2->show();
    if (state_ == State::Converting) state_ = State::Stopping;
}

void StartSheet::progressTick(bool batchEnded) {
    // The main window's one reading of the end decides: the sheet goes whatever state it is in
    // (a start still waiting for its slide then starts nothing), so nothing the end shows can
    // sit behind a modal sheet that no timer will hide.
    if (batchEnded) {
        PushButton1->setText("Convert");
        PushButton2->show();
        hideSheet();
    }
    // The bar counts the files done with, converted or not, so it reaches its end with the batch.
    ProgressBar1->setValue(std::min(GlobalProperties::filesFinished.load(), ProgressBar1->maximum()));
    ProgressLabrl->setText(GlobalProperties::ProgressText());
    ProgressLabrl1->setText(GlobalProperties::progresstext2());
}

void StartSheet::hideSheet() {
    state_ = State::Hidden;
    hide();
    Q_EMIT sheetHidden();
}

void StartSheet::reject() {
    // Escape answers the Cancel button while it is there.
    if (state_ == State::Ready && PushButton2->isVisible()) PushButton2_Action();
}

void StartSheet::closeEvent(QCloseEvent* event) {
    // Never closed, only hidden; and not while a batch starts or runs.
    event->ignore();
    if (state_ == State::Ready) PushButton2_Action();
}
