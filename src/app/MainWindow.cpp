/*
 * Builds the program's single main window, keeps its geometry and turns its events into calls on
 * the rest of the program. instance() constructs the window, installs the hooks, runs Event_Open()
 * and only then shows it; the toolbar and settings window are made in Event_Open(), after the
 * constructor has laid out the controls. The picture browser is handed in through
 * setImagebrowser(), and its selected rows are translated into FileList entries. Closing runs
 * through closeEvent(), which may refuse; once accepted, it stops a running folder scan and quits
 * the program.
 */
#include "app/MainWindow.h"

#include "app/DropScan.h"
#include "app/FileListModel.h"
#include "app/MainMenu.h"
#include "app/MainWindowPaint.h"
#include "app/NSToolbarMain.h"
#include "app/QuickLookPanel.h"
#include "app/ShellLinks.h"
#include "app/Vantrell.h"
#include "core/FileList.h"
#include "core/GlobalProperties.h"
#include "platform/Folders.h"
#include "widgets/AppIcon.h"
#include "widgets/DesignedLayout.h"
#include "widgets/WindowFrame.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QScreen>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

// The content area under the toolbar: the controls at their designed places, the bottom bar
// painted beneath them.
class MainWindowContent : public QWidget {
public:
    // The controls are placed in coordinates of the design size; each resize then has the layout
    // fit them to the real size.
    explicit MainWindowContent(QWidget* parent)
        : QWidget(parent), layout_(QSize(MainWindow::kDesignWidth, MainWindow::kDesignHeight)) {
        setMinimumSize(500, 300);
    }
    DesignedLayout& designed() { return layout_; }

protected:
    void resizeEvent(QResizeEvent*) override { layout_.apply(size()); }
    void paintEvent(QPaintEvent*) override {
        QPainter g(this);
        MainWindowPaint::BottomBar_Paint(g, size());
    }

private:
    DesignedLayout layout_;
};

namespace {
// Becomes null by itself when the window is destroyed, so existing() cannot return a dangling
// pointer.
QPointer<MainWindow> gMainWindow;
} // namespace

MainWindow* MainWindow::instance() {
    if (!gMainWindow) {
        // Set before Event_Open(), so code called from there finds the window through existing().
        // During the constructor the pointer is still null: existing() gives null there, and
        // calling instance() would build a second window.
        gMainWindow = new MainWindow;
        batch::MainWindowLink::install(gMainWindow);
        // The ordinary way out for the rest of the program is the window's own close.
        AppHooks::setRequestQuitHook([] {
            // The hook's result tells the caller whether the quit went through: close() returns
            // false when closeEvent() ignores the event, as it does during a conversion.
            if (MainWindow* w = MainWindow::existing()) return w->close();
            AppHooks::Quit(0);
            return true;
        });
        gMainWindow->Event_Open();
        gMainWindow->show();
    }
    return gMainWindow;
}

MainWindow* MainWindow::existing() {
    return gMainWindow;
}

MainWindow::MainWindow() {
    setObjectName(QStringLiteral("MainWindow"));
    // A closed window is only hidden, not deleted, so pointers to it stay valid while the program
    // winds down.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QStringLiteral("Vantrell"));
    setWindowIcon(AppIcon::icon());
    setMenuBar(new MainMenu(this));
    files_ = new FileList(this);
    CreateControls();
    quickLook_ = new QuickLookPanel(this);
    setMaximumSize(32000, 32000);
    // There is no toolbar yet, so this allows for the menu bar alone; Event_Open() sizes the
    // window again once the toolbar is added.
    resize(kDesignWidth, kDesignHeight + chromeHeight());
    centreOnScreen();
    setMouseTracking(true);
    // Mouse moves go to the child under the pointer, not to the window. Filtering the whole
    // application lets eventFilter() see them over every control.
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow() {
    // qApp is null if the application object went away first.
    if (qApp) qApp->removeEventFilter(this);
}

void MainWindow::CreateControls() {
    content_ = new MainWindowContent(this);
    content_->setObjectName(QStringLiteral("content"));
    content_->setMouseTracking(true);
    setCentralWidget(content_);
    DesignedLayout& L = content_->designed();
    using DL = DesignedLayout;

    ZoomSlider_ = new QSlider(Qt::Horizontal, content_);
    ZoomSlider_->setObjectName(QStringLiteral("ZoomSlider"));
    ZoomSlider_->setRange(0, 100);
    ZoomSlider_->setValue(50);
    ZoomSlider_->setSingleStep(1);
    ZoomSlider_->setPageStep(20);
    ZoomSlider_->setTracking(true);
    ZoomSlider_->setTickPosition(QSlider::NoTicks);
    L.place(ZoomSlider_, QRect(660, 450, 112, 23), DL::LockRight | DL::LockBottom);
    connect(ZoomSlider_, &QSlider::valueChanged, this, &MainWindow::ZoomSlider_ValueChanged);

    TopBar_ = new PaintCanvas(MainWindowPaint::TopBar_Paint, content_);
    TopBar_->setObjectName(QStringLiteral("TopBar"));
    L.place(TopBar_, QRect(0, 0, 846, 37), DL::LockLeft | DL::LockTop | DL::LockRight);

    filecountLabel_ = new QLabel(TopBar_);
    filecountLabel_->setObjectName(QStringLiteral("filecountLabel"));
    filecountLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    filecountLabel_->setWordWrap(true);
    filecountLabel_->setTextInteractionFlags(Qt::NoTextInteraction);
    QFont countFont = filecountLabel_->font();
    countFont.setPixelSize(13);
    filecountLabel_->setFont(countFont);
    QPalette countPalette = filecountLabel_->palette();
    countPalette.setColor(QPalette::WindowText, QColor(0xF6, 0xF6, 0xF6));
    filecountLabel_->setPalette(countPalette);
    L.place(filecountLabel_, QRect(482, 7, 348, 23), DL::LockTop | DL::LockRight);

    // Makes a timer owned by the window but does not start it. A QTimer repeats until it is
    // stopped, so an action meant to run once has to stop its timer, as PopupTimer_Action() does.
    auto timer = [this](const char* name, int ms, void (MainWindow::*action)()) {
        auto* t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setInterval(ms);
        connect(t, &QTimer::timeout, this, action);
        return t;
    };
    startBatchTimer_ = timer("startBatchTimer", 125, &MainWindow::startBatchTimer_Action);
    timerProgressUpdate_ = timer("timerProgressUpdate", 250, &MainWindow::timerProgressUpdate_Action);
    PopupTimer_ = timer("PopupTimer", 3000, &MainWindow::PopupTimer_Action);

    Canvas1_ = new PaintCanvas(MainWindowPaint::Canvas1_Paint, content_);
    Canvas1_->setObjectName(QStringLiteral("Canvas1"));
    L.place(Canvas1_, QRect(634, 453, 25, 18), DL::LockRight | DL::LockBottom);
    Canvas2_ = new PaintCanvas(MainWindowPaint::Canvas2_Paint, content_);
    Canvas2_->setObjectName(QStringLiteral("Canvas2"));
    L.place(Canvas2_, QRect(782, 452, 30, 18), DL::LockRight | DL::LockBottom);

    CodecPanel_ = new QStackedWidget(content_);
    CodecPanel_->setObjectName(QStringLiteral("CodecPanel"));
    L.place(CodecPanel_, QRect(0, 36, 846, 411), DL::LockAll);

    DragCanvas_ = new PaintCanvas(MainWindowPaint::DragCanvas_Paint, CodecPanel_);
    DragCanvas_->setObjectName(QStringLiteral("DragCanvas"));
    // The order of adding gives the page numbers: this canvas is page 0, shown at the start, and
    // DragCanvas1 with the browser's host is page 1.
    CodecPanel_->addWidget(DragCanvas_);

    DragCanvas1_ = new PaintCanvas(MainWindowPaint::DragCanvas1_Paint, CodecPanel_);
    DragCanvas1_->setObjectName(QStringLiteral("DragCanvas1"));
    CodecPanel_->addWidget(DragCanvas1_);
    MyCocoaControl_ = new QWidget(DragCanvas1_);
    MyCocoaControl_->setObjectName(QStringLiteral("MyCocoaControl"));
    auto* hostLayout = new QVBoxLayout(DragCanvas1_);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    hostLayout->addWidget(MyCocoaControl_);
    // setImagebrowser() adds the view to this layout, so it has to exist before a browser is
    // handed in.
    auto* browserLayout = new QVBoxLayout(MyCocoaControl_);
    browserLayout->setContentsMargins(0, 0, 0, 0);
    CodecPanel_->setCurrentIndex(0);

    dragndropTimer_ = timer("dragndropTimer", 500, &MainWindow::dragndropTimer_Action);

    // A hidden widget gets its resize event only when it is shown, so the layout is applied by
    // hand to give the controls their places now.
    content_->resize(kDesignWidth, kDesignHeight);
    L.apply(content_->size());
    MyCocoaControl_GetView();
    dropshield_Open();
}

void MainWindow::centreOnScreen() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        move(avail.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
}

// Works before the window is shown: isHidden() is true only for parts really hidden, where
// isVisible() would still be false for all of them, and size hints need no finished layout.
int MainWindow::chromeHeight() const {
    int h = 0;
    if (QWidget* bar = menuWidget(); bar && !bar->isHidden()) h += bar->sizeHint().height();
    for (QToolBar* tb : findChildren<QToolBar*>())
        if (!tb->isHidden()) h += tb->sizeHint().height();
    return h;
}

void MainWindow::setImagebrowser(QAbstractItemView* view) {
    if (Imagebrowser_ == view) return;
    // The old view is no longer watched, but it is not deleted here. Null is accepted and leaves
    // the window without a browser.
    if (Imagebrowser_) Imagebrowser_->removeEventFilter(this);
    Imagebrowser_ = view;
    if (!view) return;
    MyCocoaControl_->layout()->addWidget(view);
    view->installEventFilter(this);
    // The new view has missed earlier slider changes, so the current zoom is passed on at once.
    ZoomSlider_ValueChanged();
}

QVector<int> MainWindow::selectionIndexes() const {
    QVector<int> rows;
    if (!Imagebrowser_ || !Imagebrowser_->selectionModel()) return rows;
    // Read by ranges: Select All over tens of thousands of rows is one range, not an index each.
    for (const QItemSelectionRange& r : Imagebrowser_->selectionModel()->selection()) {
        // Only top-level ranges that start in the first column count, so a row selected across
        // several columns is taken by its first one.
        if (r.parent().isValid() || r.left() > 0) continue;
        for (int row = r.top(); row <= r.bottom(); ++row)
            rows.push_back(row);
    }
    // Ranges come in no fixed order and may overlap. Sorting puts equal rows side by side, which
    // std::unique needs: 5..6, 2..3 and 3..5 become 2, 3, 4, 5, 6.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QVector<FileList::Entry> MainWindow::selectedEntries() const {
    QVector<FileList::Entry> out;
    if (!Imagebrowser_ || !Imagebrowser_->model()) return out;
    const QVector<int> rows = selectionIndexes();
    // The program's own model gives its ids directly, so all entries are fetched in one call
    // instead of one lookup per row.
    if (const auto* model = qobject_cast<const FileListModel*>(Imagebrowser_->model())) {
        QVector<quint64> ids;
        ids.reserve(rows.size());
        for (int row : rows)
            ids.push_back(model->idAt(row));
        return files_->byIds(ids);
    }
    for (int row : rows) {
        const QVariant id = Imagebrowser_->model()->data(Imagebrowser_->model()->index(row, 0), Qt::UserRole);
        bool ok = false;
        const quint64 value = id.toULongLong(&ok);
        // With another model the id is read from the user role; if there is none, the row number
        // serves as the position in the list. Rows without an entry are left out, so the result
        // can be shorter than the selection.
        const std::optional<FileList::Entry> e = ok && id.isValid() ? files_->byId(value) : files_->at(row);
        if (e) out.push_back(*e);
    }
    return out;
}

void MainWindow::reloadData() {
    if (!Imagebrowser_) return;
    // The method is looked up by name at run time, so any view that declares an invokable
    // reloadData() is reloaded through it; other views are just repainted.
    if (Imagebrowser_->metaObject()->indexOfMethod("reloadData()") >= 0)
        QMetaObject::invokeMethod(Imagebrowser_, "reloadData");
    else
        Imagebrowser_->viewport()->update();
}

// Frame ------------------------------------------------------------------------------------

void MainWindow::focusBrowser() {
    // The browser itself, not its host: its keys (select all, delete, arrows, Quick Look) work
    // at once.
    if (Imagebrowser_)
        Imagebrowser_->setFocus(Qt::OtherFocusReason);
    else
        MyCocoaControl_->setFocus();
}

// Position and size are measured differently: pos() is the corner of the window manager's frame,
// while Width() and Height() leave that frame out.
int MainWindow::Left() const {
    return pos().x();
}
int MainWindow::Top() const {
    return pos().y();
}
int MainWindow::Width() const {
    return geometry().width();
}
// Height means the content without menu bar and toolbar, and setHeight() adds them back. With 60
// pixels of bars, setHeight(480) makes the window 540 high, and Height() gives 480 again.
int MainWindow::Height() const {
    return geometry().height() - chromeHeight();
}

void MainWindow::setLeft(int left) {
    move(left, Top());
}
void MainWindow::setTop(int top) {
    move(Left(), top);
}
void MainWindow::setWidth(int width) {
    resize(width, geometry().height());
}
void MainWindow::setHeight(int height) {
    resize(geometry().width(), height + chromeHeight());
}

void MainWindow::fitToScreens() {
    const QRect frame = frameGeometry();
    const QScreen* screen = nullptr;
    qint64 most = 0;
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect shared = s->availableGeometry().intersected(frame);
        // A screen that shares nothing with the window gives an empty rectangle and area 0, which
        // never beats the starting 0. So the screen stays null when the window lies outside all of
        // them.
        const qint64 area = qint64(shared.width()) * shared.height();
        if (area > most) {
            most = area;
            screen = s;
        }
    }
    const bool onAScreen = screen != nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect avail = screen->availableGeometry();
    // The window manager's frame counts against the screen too; before the window was first
    // shown it is not known, and a title bar and borders are allowed for.
    QSize decoration = frame.size() - geometry().size();
    if (decoration.isEmpty()) decoration = QSize(16, 48);
    // The minimum is applied last and wins, even if the window is then larger than the screen. On
    // a 1280x720 area with a 16x48 decoration, the size is first limited to 1264x672.
    const QSize fitted = geometry().size().boundedTo(avail.size() - decoration).expandedTo(minimumSize());
    resize(fitted);
    QRect placed(frame.topLeft(), fitted + decoration);
    // Only a window that was on no screen is centred; otherwise it starts from its old corner.
    if (!onAScreen) placed.moveCenter(avail.center());
    move(windowframe::movedInside(placed, avail));
}

// Handlers ---------------------------------------------------------------------------------

void MainWindow::ZoomSlider_ValueChanged() {
    // The slider's 0..100 becomes 0..1, so 50 sets 0.5. Going through a property keeps the window
    // independent of the view's class.
    if (Imagebrowser_) Imagebrowser_->setProperty("zoomValue", ZoomSlider_->value() / 100.0);
}

void MainWindow::PopupTimer_Action() {
    PopupTimer_->stop();
    ShellLinks::HidePopup();
}

// Events -----------------------------------------------------------------------------------

void MainWindow::Event_Open() {
    const platform::FileRef pictures = platform::SpecialFolder::Pictures();
    // These defaults go in before Preferences_Load(), so they cannot overwrite what it sets.
    GlobalProperties::setOutputFolder(pictures.posixPath());
    QString shown = pictures.posixPath();
    // Only the shown path loses its backslashes; the output folder set above keeps them. A folder
    // "/home/a\b" is shown as "/home/ab/".
    shown.remove(QLatin1Char('\\'));
    ShellLinks::setDestinationPath(shown + QLatin1Char('/'));

    // The toolbar goes on top of the designed content, which keeps its size.
    MainToolbar_ = new NSToolbarMain(this);
    addToolBar(Qt::TopToolBarArea, MainToolbar_);
    MainToolbar_->setVisible(true);
    // The toolbar now counts in chromeHeight(), so the window grows by its height and is centred
    // anew.
    resize(kDesignWidth, kDesignHeight + chromeHeight());
    centreOnScreen();

    CodecPanel_->setCurrentIndex(0);
    ZoomSlider_->setValue(50);

    QWidget* settings = ShellLinks::createSettingsWindow();
    ShellLinks::Preferences_Load();
    if (settings) {
        // Centres the settings window across this one: left 100, width 846 and a settings width of
        // 400 give 100 + 423 - 200 = 323.
        const double left = Left() + Width() / 2.0 - settings->width() / 2.0;
        // 70 below the top of the content, as the window's top is counted under its title bar
        // and toolbar: counted from the frame, the panel covered Image Settings and Convert.
        settings->move(qRound(left), geometry().y() + chromeHeight() + 70);
    }
    ShellLinks::updateCountCanvas();
    GlobalProperties::setLevels(LevelsRanges{});
}

// Returns true to refuse the close. Preferences are saved only when the close goes ahead, so a
// refused attempt writes nothing.
bool MainWindow::Event_CancelClose() {
    if (GlobalProperties::isConverting) return true;
    ShellLinks::Preferences_Save();
    return false;
}

void MainWindow::Event_Close() {
    AppHooks::Quit(0);
}

void MainWindow::Event_MouseMove(int x, int y) {
    GlobalProperties::mouseposX = x;
    GlobalProperties::mouseposY = y;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (Event_CancelClose()) {
        event->ignore();
        return;
    }
    event->accept();
    // The program waits for its worker threads as it ends: a folder still being scanned would
    // keep it from ending until the whole folder was read.
    if (dropScan_) dropScan_->cancel();
    Event_Close();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The window filters both the application and the browser. The application's filter runs
    // first, and returning true ends delivery there, so one key press toggles the panel once and
    // the view never handles the space itself.
    if (watched == Imagebrowser_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        QStringList paths;
        for (const FileList::Entry& e : selectedEntries())
            paths << e.path;
        // A visible panel can be toggled even with nothing selected, but an empty selection does
        // not open one.
        if (quickLook_->isVisible() || !paths.isEmpty()) quickLook_->toggle(paths);
        return true;
    }
    if (event->type() == QEvent::MouseMove) {
        // Moves in other windows, such as the settings, are left out, since their positions would
        // mean nothing in this window's coordinates.
        if (auto* w = qobject_cast<QWidget*>(watched); w && w->window() == this) {
            const auto* me = static_cast<QMouseEvent*>(event);
            // The event's own position is relative to the child under the mouse; going through
            // global coordinates gives the same origin for all of them.
            const QPoint p = mapFromGlobal(me->globalPosition().toPoint());
            Event_MouseMove(p.x(), p.y());
        }
    }
    // Mouse moves are only noted, not consumed, so the controls still receive them.
    return QMainWindow::eventFilter(watched, event);
}
