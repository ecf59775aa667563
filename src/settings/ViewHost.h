#pragma once
// ViewHost: a control that shows a view its owner builds. open() asks GetView for the view and puts
// it over the whole host; each later open() replaces the view shown before (the host deletes it).
// A GetView that returns null leaves the host empty. GUI thread only.

#include <QPointer>
#include <QWidget>

#include <functional>

class ViewHost : public QWidget {
    Q_OBJECT
public:
    explicit ViewHost(QWidget* parent = nullptr);

    std::function<QWidget*(ViewHost&)> GetView;

    void open();
    QWidget* view() const { return view_.data(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> view_;
};
