#pragma once
// Quick Look: a large panel that shows the selected images one at a time, fitted to the panel,
// upright and in sRGB. Space or Escape closes it; Left and Right step through the images.
// Pictures are decoded off the GUI thread; a newer request supersedes one still in work.
// GUI thread only (loadPreview itself runs on any thread).

#include <QFutureWatcher>
#include <QImage>
#include <QStringList>
#include <QWidget>

class QuickLookPanel : public QWidget {
    Q_OBJECT
public:
    explicit QuickLookPanel(QWidget* parent = nullptr);
    ~QuickLookPanel() override;

    // Opens the panel on these files (nothing happens for none), or closes it when it is open.
    void toggle(const QStringList& paths);
    void open(const QStringList& paths);

    QStringList paths() const { return paths_; }
    int current() const { return current_; }
    void showIndex(int index);
    // The picture on show, null while it loads or when it could not be read.
    QImage picture() const { return picture_; }
    QString errorText() const { return error_; }

    struct Result {
        QImage image;
        QString error;
    };
    // The file decoded to fit within box (never enlarged), turned upright, in sRGB.
    static Result loadPreview(const QString& path, QSize box);

Q_SIGNALS:
    void pictureShown();

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void load();
    QStringList paths_;
    int current_ = -1;
    QImage picture_;
    QString error_;
    quint64 generation_ = 0;
    QFutureWatcher<std::pair<quint64, Result>>* watcher_ = nullptr;
    bool pending_ = false;
};
