#pragma once
// A toolbar push button that shows a template image only (no title), in a textured rounded
// bezel. A click runs Event_Action, which each command's button class provides.
// GUI thread only.

#include <QAbstractButton>
#include <QByteArray>
#include <QImage>

class ToolbarButton : public QAbstractButton {
    Q_OBJECT
public:
    ToolbarButton(int width, int height, QWidget* parent = nullptr);

    // 11: textured rounded, the only style drawn here.
    void setBezelStyle(int style) { bezelStyle_ = style; }
    int bezelStyle() const { return bezelStyle_; }
    // The template's bytes (a PDF) and the size it is shown at; empty bytes show no image.
    void setTemplateImage(const QByteArray& bytes, QSize imageSize);
    QSize imageSize() const { return imageSize_; }
    bool hasImage() const { return !image_.isNull(); }

    QSize sizeHint() const override { return size_; }
    QSize minimumSizeHint() const override { return size_; }

    virtual void Event_Action() {}

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void renderImage();
    QSize size_;
    int bezelStyle_ = 0;
    QByteArray bytes_;
    QSize imageSize_;
    QImage image_;
};
