#pragma once
// What the main window's canvases draw. Each paint draws the whole canvas of the given size;
// the pictures are the bundle's, drawn at the sizes the window was designed with. A missing
// picture leaves its part undrawn.

#include <QPainter>
#include <QSize>
#include <QWidget>

#include <functional>

namespace MainWindowPaint {

void TopBar_Paint(QPainter& g, QSize size);
void Canvas1_Paint(QPainter& g, QSize size);
void Canvas2_Paint(QPainter& g, QSize size);
void DragCanvas_Paint(QPainter& g, QSize size);
void DragCanvas1_Paint(QPainter& g, QSize size);
// The bar under the zoom slider, this high from the bottom of the content.
void BottomBar_Paint(QPainter& g, QSize content);
inline constexpr int kBottomBarHeight = 27;

// Where the drop zone puts its picture and its text's baseline.
struct DropZoneGeometry {
    QRect picture;
    int textLeft;
    int baseline;
};
DropZoneGeometry dropZoneGeometry(QSize size, int textWidth);

} // namespace MainWindowPaint

// A plain canvas: transparent, takes no focus, painted by a function.
class PaintCanvas : public QWidget {
public:
    using Paint = std::function<void(QPainter&, QSize)>;
    PaintCanvas(Paint paint, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Paint paint_;
};
