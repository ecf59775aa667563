#pragma once
// How the settings window's controls are described: each page adds one ControlSpec per control it
// owns, and the window makes them in the roster's creation order (SettingsControlList.h).
//
// Making one control, in this order: create it, add it to the window under its name (inside its
// container), run `code` (what must precede the designer values: translated captions and texts,
// popup rows, a slider's Maximum), apply the designer values (`place`, then `values`), then run
// `bind` (connect its events to the page's handlers). So no handler sees an event raised while the
// designer values are applied. When every control exists the window runs each control's `open` in
// creation order (check boxes then raise Action and sliders valueChanged), then Event_Open.
// GUI thread only.

#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>

class QWidget;

namespace settings {

// Where a control lies. rect is in the window's content coordinates, also for a control inside a
// page panel or another control; parent names its container (empty: the window) and page the page
// of a PagePanel container, counted from 0 (-1: the container is not a page panel).
struct Place {
    QString parent;
    int page = -1;
    QRect rect;
    bool visible = true;
    bool enabled = true;

    Place hidden() const {
        Place p = *this;
        p.visible = false;
        return p;
    }
    Place in(const QString& container) const {
        Place p = *this;
        p.parent = container;
        p.page = -1;
        return p;
    }
};

// A place on a page of a page panel.
inline Place onPage(const QString& panel, int page, int left, int top, int width, int height) {
    return Place{panel, page, QRect(left, top, width, height)};
}

struct ControlSpec {
    QString name;
    Place place;
    std::function<QWidget*()> create;
    std::function<void(QWidget&)> code;
    std::function<void(QWidget&)> values;
    std::function<void(QWidget&)> bind;
    std::function<void(QWidget&)> open;
};

// Fills one spec with functions of the control's own class.
template <class T> class SpecBuilder {
public:
    explicit SpecBuilder(ControlSpec& spec) : spec_(spec) {}
    SpecBuilder& code(std::function<void(T&)> f) {
        spec_.code = chain(spec_.code, std::move(f));
        return *this;
    }
    SpecBuilder& values(std::function<void(T&)> f) {
        spec_.values = chain(spec_.values, std::move(f));
        return *this;
    }
    SpecBuilder& bind(std::function<void(T&)> f) {
        spec_.bind = chain(spec_.bind, std::move(f));
        return *this;
    }
    SpecBuilder& open(std::function<void(T&)> f) {
        spec_.open = [f = std::move(f)](QWidget& w) { f(static_cast<T&>(w)); };
        return *this;
    }
    ControlSpec& spec() { return spec_; }

private:
    static std::function<void(QWidget&)> chain(std::function<void(QWidget&)> first,
                                               std::function<void(T&)> then) {
        return [first = std::move(first), then = std::move(then)](QWidget& w) {
            if (first) first(w);
            then(static_cast<T&>(w));
        };
    }
    ControlSpec& spec_;
};

class ControlTable {
public:
    // A new spec for a control of class T (made with new T, opened with T::open() when T has one).
    // Throws std::logic_error when the name is taken.
    template <class T> SpecBuilder<T> add(const QString& name, const Place& place) {
        ControlSpec& s = insert(name, place);
        s.create = [] { return new T(); };
        if constexpr (requires(T & t) { t.open(); }) s.open = [](QWidget& w) { static_cast<T&>(w).open(); };
        return SpecBuilder<T>(s);
    }
    const ControlSpec* find(const QString& name) const;
    QStringList names() const;

private:
    ControlSpec& insert(const QString& name, const Place& place);
    std::map<QString, ControlSpec> specs_;
};

} // namespace settings
