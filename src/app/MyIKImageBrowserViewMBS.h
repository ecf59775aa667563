#pragma once
// The image browser: the file list as a grid of thumbnails with each file's name and state. It
// is its own data source (FileListModel over the FileList it is given) and answers the user: a
// double click shows the image-info popup, a right click offers "Mark as Converted" and "UnMark
// as Converted" for that cell, Delete removes the selected entries (never during a batch), and a
// selection change closes the popup and updates the file count.
//
// Thumbnails are made off the GUI thread (ThumbnailLoader) only for the rows on the screen and
// those within two screens of it, the visible ones first; a scroll, a resize, a zoom or a change
// of the list asks again at most every kRequestIntervalMs, and what is no longer near the screen
// stops waiting. They are kept by (entry id, pixel side) in the model's bounded cache.
//
// GUI thread only. The FileList must outlive the view.

#include <QListView>
#include <QPointer>
#include <QTimer>

class FileList;
class FileListModel;
class ThumbnailDelegate;
class ThumbnailLoader;
struct ThumbnailResult;
struct CellGeometry;

class MyIKImageBrowserViewMBS : public QListView {
    Q_OBJECT
    Q_PROPERTY(double zoomValue READ zoomValue WRITE setZoomValue)
public:
    explicit MyIKImageBrowserViewMBS(FileList* files, QWidget* parent = nullptr);
    ~MyIKImageBrowserViewMBS() override;

    FileListModel* browserModel() const { return model_; }
    ThumbnailLoader* loader() const { return loader_; }

    // Adopts the list: the rows follow it from now on.
    void setFiles(FileList* files);

    // 0..1: the size of the cells, from small to large.
    double zoomValue() const { return zoom_; }
    void setZoomValue(double zoom);
    // The thumbnail square's side in points, and in the screen's pixels (what is asked for).
    int thumbnailSide() const;
    int thumbnailPixelSide() const;

    // Data source and events.
    int Event_numberOfItems() const;
    void Event_cellWasDoubleClickedAtIndex(int index);
    // Removes these rows' entries (the Delete key on the selection); nothing during a batch.
    void Event_removeItemsAtIndexes(const QVector<int>& indexes);
    void Event_selectionDidChange();
    void Event_cellWasRightClickedAtIndex(int index);

    // The rows on the screen, first and last (-1, -1 when none).
    std::pair<int, int> visibleRows() const;

    static constexpr int kRequestIntervalMs = 60;

public Q_SLOTS:
    // Redraws the cells from the list and asks for the thumbnails now on the screen.
    void reloadData();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyGeometry();
    void scheduleThumbnails();
    void requestThumbnails();
    void thumbnailFinished(const ThumbnailResult& result);
    // The first row whose cell reaches below y (viewport coordinates), or the row count.
    int firstRowBelow(int y) const;

    FileListModel* model_ = nullptr;
    ThumbnailDelegate* delegate_ = nullptr;
    ThumbnailLoader* loader_ = nullptr;
    QTimer requestTimer_;
    double zoom_ = 0.57;
};
