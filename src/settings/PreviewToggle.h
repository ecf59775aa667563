#pragma once
// The live-preview switch's state (the preview's togglePreview): true shows the preview without
// its watermark, levels and filter steps. One value for the program, false at start; the settings
// window's OFF/ON switch flips it and the live preview reads it. Keeping it here, not in the
// preview window, lets the switch paint without creating that window. GUI thread only.

#include <QObject>

namespace settings {

class PreviewToggle : public QObject {
    Q_OBJECT
public:
    static PreviewToggle& instance();

    bool togglePreview() const { return on_; }
    void setTogglePreview(bool on);

Q_SIGNALS:
    void changed(bool togglePreview);

private:
    PreviewToggle() = default;
    bool on_ = false;
};

} // namespace settings
