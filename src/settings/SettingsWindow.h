#pragma once
// The "Image Settings" window: a dark floating panel, 400 x 548, whose controls are the one store of
// the conversion settings. Every other subsystem reaches a setting through the single instance and
// the control's name: the accessor of that name (`encodeFormat()`, `encoderQuality()` ...) or the
// checked lookup control<T>(name).
//
// One instance, created hidden on first use by instance(); existing() never creates it. Closing
// only hides it (controls keep their values) unless the program quits; destroyInstance() really
// closes it, and the next instance() builds a fresh window. GUI thread only: instance() throws
// std::logic_error on another thread. The conversion engine never touches the window: the date
// picker n3 is mirrored into GlobalProperties::setDateValue on every change.

#include "settings/SettingsControlList.h"

#include "widgets/SingleWindow.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <stdexcept>
#include <typeinfo>
#include <vector>

class Canvas;
class HUDBackground;
class HUDButton;
class HUDCheckbox;
class HUDLine;
class HUDPopupMenu;
class HUDSlider;
class HUDTextField;
class HUDToolbar;
class HistogramControl;
class HUDToolbar2;
class PagePanel;
class QDateTimeEdit;
class QLabel;
class Rectangle;
class ViewHost;

namespace settings {
class ControlTable;
struct ControlSpec;
class SettingsPage;
} // namespace settings

class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    static SettingsWindow* instance();
    static SettingsWindow* existing();
    static void destroyInstance();

    // The date picker of the Tags page, built when its host asks for its view (at creation).
    QPointer<QDateTimeEdit> n3;
    // Pixel size of the reference image, set by the main window's Image Settings command; the
    // resolution-unit table fills empty width and height fields with it.
    qint32 iniWidth = 0;
    qint32 iniHeight = 0;

    // Every control name in creation order.
    static const QStringList& roster();

    // The control of that name as class T. Throws std::logic_error naming the control when there
    // is none or it is of another class.
    template <class T> T* control(const QString& name) const {
        QWidget* w = findControl(name);
        if (!w) throw std::logic_error(missingMessage(name));
        if (T* t = dynamic_cast<T*>(w)) return t;
        throw std::logic_error(wrongClassMessage(name, w, className<T>()));
    }
    // The control of that name, or null.
    QWidget* findControl(const QString& name) const;

#define VANTRELL_ACCESSOR(cls, name) cls* name() const;
#define VANTRELL_NO_ACCESSOR(name)
    VANTRELL_SETTINGS_CONTROLS(VANTRELL_ACCESSOR, VANTRELL_NO_ACCESSOR)
#undef VANTRELL_ACCESSOR
#undef VANTRELL_NO_ACCESSOR

    // The page object of class P (ImagePage, AdjustPage ...), or null.
    template <class P> P* page() const {
        for (settings::SettingsPage* p : pages_)
            if (auto* typed = dynamic_cast<P*>(p)) return typed;
        return nullptr;
    }

    // Window events. CancelClose: hides the window; true (keep it) unless the program quits.
    bool Event_CancelClose(bool appQuitting);
    // The pointer entered the window: brings it to the front.
    void Event_MouseEnter();

    // Shown where the main window's rule (or the user) put it, moved onto its screen when that
    // leaves part of it off the available area; again once the window manager has framed it.
    void setVisible(bool visible) override;
    // After every control has opened: each page's opened().
    void Event_Open();

protected:
    void closeEvent(QCloseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend struct widgets::SingleWindow<SettingsWindow>;
    SettingsWindow();
    ~SettingsWindow() override;

    void Layout();
    void CreateControls(const settings::ControlTable& table);
    void makeControl(const settings::ControlSpec& spec);
    QWidget* containerOf(const settings::ControlSpec& spec) const;
    void openControls(const settings::ControlTable& table);

    template <class T> static QString className() {
        if constexpr (requires { T::staticMetaObject; })
            return QString::fromLatin1(T::staticMetaObject.className());
        else
            return QString::fromLatin1(typeid(T).name());
    }
    static std::string missingMessage(const QString& name);
    static std::string wrongClassMessage(const QString& name, const QWidget* control, const QString& wanted);

    QHash<QString, QPointer<QWidget>> controls_;
    std::vector<settings::SettingsPage*> pages_;
};
