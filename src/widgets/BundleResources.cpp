/*
 * Finds the Resources folder and turns its files into cached pictures and raw template bytes. Each
 * macro line near the end defines one public function, whose static slot holds the file name and
 * the cached result. The function passes its slot to loadPicture() or loadTemplate(), which ask
 * resourcesFolder() for a path only when the slot cannot answer by itself. After a failure a
 * picture slot stays open to another try, while a template slot is closed by its first call. The
 * slots are shared, unlocked state, so calls must stay on one thread.
 */
#include "widgets/BundleResources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtDebug>

#include <atomic>

namespace BundleResources {

namespace {

struct PictureSlot {
    const char* file;
    QImage pic; // null until the first successful load; never replaced afterwards
};

// The separate flag is needed because empty permaText is also a valid outcome: without it, a
// missing file would look like one not tried yet.
struct TemplateSlot {
    const char* file;
    bool loaded = false;
    QByteArray permaText;
};

// The reference points into a slot that is static in the calling function, so it stays valid
// between calls. A caller holding it while the picture is null sees the picture once a later call
// loads it.
const QImage& loadPicture(PictureSlot& slot) {
    if (!slot.pic.isNull()) return slot.pic;
    const QString folder = resourcesFolder();
    if (folder.isEmpty()) return slot.pic;
    QImageReader reader(QDir(folder).filePath(QString::fromUtf8(slot.file)));
    // Our own pictures are small; refuse anything that claims to be huge before decoding it.
    const QSize size = reader.size();
    // A reader that cannot tell the size before decoding gives an invalid QSize, which passes on
    // to read(). A side of 32767 is accepted, 32768 is not.
    if (size.isValid() && (size.width() > 32767 || size.height() > 32767)) return slot.pic;
    // Decoding goes into a local, so a failed read leaves the slot null and the next call tries
    // again.
    QImage image;
    if (reader.read(&image) && !image.isNull())
        slot.pic = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return slot.pic;
}

QByteArray loadTemplate(TemplateSlot& slot) {
    if (slot.loaded) return slot.permaText;
    // Set before the folder and file checks, so that their early returns also use up the single
    // try.
    slot.loaded = true; // one try per run, whatever it finds
    const QString folder = resourcesFolder();
    if (folder.isEmpty()) return slot.permaText;
    QFile file(QDir(folder).filePath(QString::fromUtf8(slot.file)));
    if (!file.open(QIODevice::ReadOnly)) return slot.permaText;
    slot.permaText = file.readAll();
    return slot.permaText;
}

// QFileInfo follows symbolic links, so a link to a folder counts as one; a plain file of that name
// does not.
bool isDir(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

QString resourcesFolder() {
    // Beside the program and nowhere else: an install never paints from a build tree, the
    // user's folders or the current one. (The build links its painted pictures beside whatever
    // runs from it.)
    if (!QCoreApplication::instance()) return {};
    // applicationDirPath() needs the application object, hence the check above. A call made before
    // that object exists returns empty without using up the one warning below.
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Resources"));
    if (isDir(beside)) return beside;
    static std::atomic<bool> reported{false};
    // exchange() returns the previous value, so only the first miss logs, however often the
    // picture loaders ask again. The folder itself is checked anew each time and is found if it
    // appears later.
    if (!reported.exchange(true))
        qWarning().noquote() << QStringLiteral(
                                    "No pictures folder at \"%1\": the windows are painted without their "
                                    "pictures.")
                                    .arg(beside);
    return {};
}

// The slot is static inside the generated function, so each picture has its own, set up on the
// first call.
#define VANTRELL_PICTURE(name, fileName)                                                                     \
    const QImage& name() {                                                                                   \
        static PictureSlot slot{fileName, {}};                                                               \
        return loadPicture(slot);                                                                            \
    }

#define VANTRELL_TEMPLATE(name, fileName)                                                                    \
    QByteArray name() {                                                                                      \
        static TemplateSlot slot{fileName, false, {}};                                                       \
        return loadTemplate(slot);                                                                           \
    }

// The function name and the file name are independent: DeleteButtonTemplate reads
// "RolloverDeleteTemplate.pdf". Renaming a file means changing its string here.
VANTRELL_PICTURE(butleftactive, "but-left-active.tiff")
VANTRELL_PICTURE(butleftpush, "but-left-push.tiff")
VANTRELL_PICTURE(butmiddleactive, "but-middle-active.tiff")
VANTRELL_PICTURE(butmiddlepush, "but-middle-push.tiff")
VANTRELL_PICTURE(butrightactive, "but-right-active.tiff")
VANTRELL_PICTURE(butrightpush, "but-right-push.tiff")
VANTRELL_PICTURE(HUDCheckboxOFFActive, "HUD-CheckboxOFF-Active.tiff")
VANTRELL_PICTURE(HUDCheckboxOFFPushed, "HUD-CheckboxOFF-Pushed.tiff")
VANTRELL_PICTURE(HUDCheckboxONActive, "HUD-CheckboxON-Active.tiff")
VANTRELL_PICTURE(HUDCheckboxONPushed, "HUD-CheckboxON-Pushed.tiff")
VANTRELL_PICTURE(hudpopupleftactive, "hud-popup-left-active.tiff")
VANTRELL_PICTURE(hudpopupleftpush, "hud-popup-left-push.tiff")
VANTRELL_PICTURE(hudpopupmiddleactive, "hud-popup-middle-active.tiff")
VANTRELL_PICTURE(hudpopupmiddlepush, "hud-popup-middle-push.tiff")
VANTRELL_PICTURE(hudpopuprightactive, "hud-popup-right-active.tiff")
VANTRELL_PICTURE(hudpopuprightpush, "hud-popup-right-push.tiff")
VANTRELL_PICTURE(HUDSliderTrackleftCap, "HUD-SliderTrack-leftCap.tiff")
VANTRELL_PICTURE(HUDSliderTrackfill, "HUD-SliderTrack-fill.tiff")
VANTRELL_PICTURE(HUDSliderTrackrightCap, "HUD-SliderTrack-rightCap.tiff")
VANTRELL_PICTURE(HUDSliderKnobRound, "HUDSliderKnobRound.tiff")
VANTRELL_PICTURE(HUDAlphaBackground20x20, "HUDAlphaBackground20x20.png")
VANTRELL_PICTURE(PreferencesSelector1, "PreferencesSelector1.png")
VANTRELL_PICTURE(ConvertColors, "Convert Colors.png")
VANTRELL_PICTURE(blurtofx, "blurtofx.png")
VANTRELL_PICTURE(Watermark, "Watermark.png")
VANTRELL_PICTURE(Rotate, "Rotate.png")
VANTRELL_PICTURE(RoundImage, "RoundImage.png")
VANTRELL_PICTURE(HistoImage, "HistoImage.png")
VANTRELL_PICTURE(Resize, "Resize.png")
VANTRELL_PICTURE(RemoveTag, "RemoveTag.png")
VANTRELL_PICTURE(SaveAs, "SaveAs.png")
VANTRELL_PICTURE(HUD2toolsswitchLeftN2x, "HUD2-tools-switchLeft-N@2x.tiff")
VANTRELL_PICTURE(HUD2toolsswitchRightN2x, "HUD2-tools-switchRight-N@2x.tiff")
VANTRELL_PICTURE(ConvertImage, "ConvertImage.png")
VANTRELL_PICTURE(Topbar_color, "Topbar_color.png")
VANTRELL_PICTURE(slidersmall, "slidersmall.png")
VANTRELL_PICTURE(sliderbig, "sliderbig.png")
VANTRELL_PICTURE(dragbackground, "dragbackground.png")

VANTRELL_TEMPLATE(AddButtonTemplate, "AddButtonTemplate.pdf")
VANTRELL_TEMPLATE(EditLinkTemplate, "EditLinkTemplate.pdf")
VANTRELL_TEMPLATE(DeleteButtonTemplate, "RolloverDeleteTemplate.pdf")
VANTRELL_TEMPLATE(CancelButtonTemplate, "CancelButtonTemplate.pdf")
VANTRELL_TEMPLATE(QLookTemplate, "QLookTemplate.pdf")
VANTRELL_TEMPLATE(TB_contentOnly, "TB_contentOnly.pdf")
VANTRELL_TEMPLATE(MediaPlayButtonTemplate, "MediaPlayButtonTemplate.pdf")
VANTRELL_TEMPLATE(StarButtonTemplate, "StarButtonTemplate.pdf")

#undef VANTRELL_PICTURE
#undef VANTRELL_TEMPLATE

} // namespace BundleResources
