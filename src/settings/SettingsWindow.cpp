#include "settings/SettingsWindow.h"

#include "core/AppHooks.h"
#include "core/Translations.h"
#include "settings/AdjustPage.h"
#include "settings/Canvas.h"
#include "settings/ControlTable.h"
#include "settings/EffectsPage.h"
#include "settings/HUDToolbar.h"
#include "settings/HUDToolbar2.h"
#include "settings/HistogramPage.h"
#include "settings/ImagePage.h"
#include "settings/PagePanel.h"
#include "settings/Rectangle.h"
#include "settings/SettingsFrame.h"
#include "settings/SharpBlurPage.h"
#include "settings/TagsPage.h"
#include "settings/ViewHost.h"
#include "settings/WatermarkPage.h"
#include "widgets/HUDBackground.h"
#include "widgets/HUDButton.h"
#include "widgets/HUDCheckbox.h"
#include "widgets/HUDLine.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDSlider.h"
#include "widgets/HUDTextField.h"
#include "widgets/HistogramControl.h"
#include "widgets/SingleWindow.h"
#include "widgets/WindowFrame.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QThread>

namespace {
using Single = widgets::SingleWindow<SettingsWindow>;
QPointer<SettingsWindow>& current() {
    return Single::current();
}
} // namespace

SettingsWindow* SettingsWindow::instance() {
    // The window registers itself as the instance before it makes its controls.
    return Single::get("the settings window is used on the GUI thread only",
                       [] { return new SettingsWindow; });
}

SettingsWindow* SettingsWindow::existing() {
    return current();
}

void SettingsWindow::destroyInstance() {
    Single::destroy();
}

const QStringList& SettingsWindow::roster() {
#define VANTRELL_NAME(cls, name) QStringLiteral(#name),
#define VANTRELL_NAME_ONLY(name) QStringLiteral(#name),
    static const QStringList names = {VANTRELL_SETTINGS_CONTROLS(VANTRELL_NAME, VANTRELL_NAME_ONLY)};
#undef VANTRELL_NAME
#undef VANTRELL_NAME_ONLY
    return names;
}

SettingsWindow::SettingsWindow() : QWidget(nullptr) {
    current() = this; // handlers that run while the controls open reach the window through it
    try {
        Layout();
        pages_ = {new settings::SettingsFrame(*this), new settings::ImagePage(*this),
                  new settings::TagsPage(*this),      new settings::AdjustPage(*this),
                  new settings::SharpBlurPage(*this), new settings::WatermarkPage(*this),
                  new settings::EffectsPage(*this),   new settings::HistogramPage(*this)};
        settings::ControlTable table;
        for (settings::SettingsPage* p : pages_)
            p->addControls(table);
        CreateControls(table);
        openControls(table);
    } catch (...) {
        current() = nullptr;
        throw;
    }
}

SettingsWindow::~SettingsWindow() {
    if (current() == this) current() = nullptr;
}

void SettingsWindow::Layout() {
    setWindowTitle(Translations::_ImageSettings());
    // A utility panel that floats over the program's windows: title, close and minimise buttons,
    // a fixed size.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setFixedSize(400, 548);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setVisible(false);
    // Only now is the title bar's height known: a window whose title bar or bottom lies off the
    // available area moves onto it (never smaller), so every control can be reached.
    windowframe::onFramed(*this, [this] { windowframe::keepInside(*this); });
}

void SettingsWindow::setVisible(bool visible) {
    // Before it is shown, with the frame the program's other windows have: a move while it is
    // being mapped may reach the window manager too late, which then places it itself.
    if (visible && !isVisible()) windowframe::keepInside(*this);
    QWidget::setVisible(visible);
}

void SettingsWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The dark HUD panel with a 4-point content border along the bottom.
    p.fillRect(rect(), QColor(38, 38, 40));
    p.fillRect(QRect(0, height() - 4, width(), 4), QColor(26, 26, 28));
    p.setPen(QColor(58, 58, 60));
    p.drawLine(0, height() - 5, width() - 1, height() - 5);
}

QWidget* SettingsWindow::findControl(const QString& name) const {
    return controls_.value(name).data();
}

std::string SettingsWindow::missingMessage(const QString& name) {
    return "the settings window has no control \"" + name.toStdString() + "\"";
}

std::string SettingsWindow::wrongClassMessage(const QString& name, const QWidget* control,
                                              const QString& wanted) {
    return "the settings control \"" + name.toStdString() + "\" is a " + control->metaObject()->className() +
           ", not a " + wanted.toStdString();
}

void SettingsWindow::CreateControls(const settings::ControlTable& table) {
    const QStringList& order = roster();
    for (const QString& name : table.names())
        if (!order.contains(name))
            throw std::logic_error("the settings control \"" + name.toStdString() +
                                   "\" is not in the roster");
    for (const QString& name : order)
        if (const settings::ControlSpec* spec = table.find(name)) makeControl(*spec);
}

QWidget* SettingsWindow::containerOf(const settings::ControlSpec& spec) const {
    const settings::Place& place = spec.place;
    if (place.parent.isEmpty()) return const_cast<SettingsWindow*>(this);
    QWidget* container = findControl(place.parent);
    if (!container)
        throw std::logic_error("the settings control \"" + spec.name.toStdString() +
                               "\" is made before its container \"" + place.parent.toStdString() + "\"");
    if (place.page < 0) return container;
    auto* panel = qobject_cast<PagePanel*>(container);
    QWidget* page = panel ? panel->page(place.page) : nullptr;
    if (!page)
        throw std::logic_error("the settings control \"" + spec.name.toStdString() + "\" names page " +
                               std::to_string(place.page) + " of \"" + place.parent.toStdString() +
                               "\", which has no such page");
    return page;
}

void SettingsWindow::makeControl(const settings::ControlSpec& spec) {
    QWidget* container = containerOf(spec);
    // Made and added under its name.
    QWidget* w = spec.create();
    w->setObjectName(spec.name);
    w->setParent(container);
    controls_.insert(spec.name, w);
    // What needs code comes before the designer values.
    if (spec.code) spec.code(*w);
    // Designer values: the place is in window coordinates, whatever the container.
    const QPoint origin = container == this ? QPoint() : container->mapTo(this, QPoint());
    w->setGeometry(spec.place.rect.translated(-origin));
    w->setVisible(spec.place.visible);
    w->setEnabled(spec.place.enabled);
    if (spec.values) spec.values(*w);
    // Handlers last, so no designer value reaches one.
    if (spec.bind) spec.bind(*w);
}

void SettingsWindow::openControls(const settings::ControlTable& table) {
    for (const QString& name : roster()) {
        const settings::ControlSpec* spec = table.find(name);
        QWidget* w = findControl(name);
        if (spec && spec->open && w) spec->open(*w);
    }
    Event_Open();
}

bool SettingsWindow::Event_CancelClose(bool appQuitting) {
    setVisible(false);
    return !appQuitting;
}

void SettingsWindow::Event_MouseEnter() {
    show();
    raise();
}

void SettingsWindow::Event_Open() {
    for (settings::SettingsPage* p : pages_)
        p->opened();
}

void SettingsWindow::closeEvent(QCloseEvent* event) {
    if (Event_CancelClose(Single::quitting() || AppHooks::isQuitting() || QCoreApplication::closingDown()))
        event->ignore();
    else
        event->accept();
}

void SettingsWindow::enterEvent(QEnterEvent*) {
    Event_MouseEnter();
}

#define VANTRELL_ACCESSOR(cls, name)                                                                         \
    cls* SettingsWindow::name() const {                                                                      \
        return control<cls>(QStringLiteral(#name));                                                          \
    }
#define VANTRELL_NO_ACCESSOR(name)
VANTRELL_SETTINGS_CONTROLS(VANTRELL_ACCESSOR, VANTRELL_NO_ACCESSOR)
#undef VANTRELL_ACCESSOR
#undef VANTRELL_NO_ACCESSOR
