// Headless runner: converts files with the engine exactly as a batch from the program would.
//   vantrell-run [--settings FILE] [--set NAME=VALUE]... [--trash] [--keep-dates]
//                [--date "YYYY-MM-DD HH:MM:SS"] [--levels NAME=VALUE[,NAME=VALUE...]]
//                [--jobs N] [--decode-limit SECONDS] --out DIR SOURCE...
// --jobs N converts N files side by side (default: one per core; 1: one at a time). A folder
// SOURCE stands for the pictures a drop of it on the main window would bring, in that order.
// --decode-limit SECONDS: how long the decoder helper may look for a file's loader or read its
// header, and take for its pixels before the allowance per megapixel (default 20 and 30).
// Prints "ok<TAB>SOURCE<TAB>OUTPUT" or "failed<TAB>SOURCE<TAB>REASON" per source, then
// "converted N, failed M". Exit 0 when the run ended, 2 for a bad argument. Every printed text
// is one line: a control character in it is escaped (printable()).

#include "core/FileList.h"
#include "core/FolderScan.h"
#include "core/GlobalProperties.h"
#include "engine/SettingsFields.h"
#include "engine/encoderEngine.h"
#include "imaging/DecoderIsolation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>

#include <malloc.h>

namespace {

// A text as printed: a backslash as "\\", tab, line feed and carriage return as "\t", "\n" and
// "\r", any other control character as "\x" and two hexadecimal digits of its code, a line or
// paragraph separator as "\u2028" or "\u2029". Everything else as it stands.
QString printable(const QString& text) {
    static const std::pair<char16_t, const char*> kNamed[] = {{u'\\', "\\\\"},        {u'\t', "\\t"},
                                                              {u'\n', "\\n"},         {u'\r', "\\r"},
                                                              {u'\u2028', "\\u2028"}, {u'\u2029', "\\u2029"}};
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const auto named = std::find_if(std::begin(kNamed), std::end(kNamed),
                                        [c](const auto& n) { return n.first == c.unicode(); });
        if (named != std::end(kNamed))
            out += QLatin1String(named->second);
        else if (c.category() == QChar::Other_Control)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

int usage(const QString& message) {
    QTextStream err(stderr);
    err << "vantrell-run: " << printable(message) << "\n"
        << "usage: vantrell-run [--settings FILE] [--set NAME=VALUE]... [--trash] [--keep-dates]\n"
        << "                    [--date \"YYYY-MM-DD HH:MM:SS\"] [--levels NAME=VALUE[,NAME=VALUE...]]\n"
        << "                    [--jobs N] [--decode-limit SECONDS] --out DIR SOURCE...\n";
    return 2;
}

bool applyPair(engine::EngineSettings& s, const QString& pair, QString* error) {
    const int eq = pair.indexOf('=');
    if (eq <= 0) {
        *error = QStringLiteral("expected NAME=VALUE, got \"%1\"").arg(pair);
        return false;
    }
    return engine::setSettingsField(s, pair.left(eq).trimmed(), pair.mid(eq + 1).trimmed(), error);
}

// The twelve kept levels ranges by name, as the histogram page stores them.
using RangeField = int LevelsRanges::*;
const std::pair<const char*, RangeField> kRanges[] = {
    {"InRangeRedMin", &LevelsRanges::InRangeRedMin},
    {"InRangeRedMax", &LevelsRanges::InRangeRedMax},
    {"InRangeGreenMin", &LevelsRanges::InRangeGreenMin},
    {"InRangeGreenMax", &LevelsRanges::InRangeGreenMax},
    {"InRangeBlueMin", &LevelsRanges::InRangeBlueMin},
    {"InRangeBlueMax", &LevelsRanges::InRangeBlueMax},
    {"OutRangeRedMin", &LevelsRanges::OutRangeRedMin},
    {"OutRangeRedMax", &LevelsRanges::OutRangeRedMax},
    {"OutRangeGreenMin", &LevelsRanges::OutRangeGreenMin},
    {"OutRangeGreenMax", &LevelsRanges::OutRangeGreenMax},
    {"OutRangeBlueMin", &LevelsRanges::OutRangeBlueMin},
    {"OutRangeBlueMax", &LevelsRanges::OutRangeBlueMax},
};

bool applyLevels(LevelsRanges& r, const QString& list, QString* error) {
    for (const QString& pair : list.split(',', Qt::SkipEmptyParts)) {
        const int eq = pair.indexOf('=');
        const QString name = pair.left(eq).trimmed();
        bool ok = false;
        const int value = eq > 0 ? pair.mid(eq + 1).trimmed().toInt(&ok) : 0;
        const auto it = std::find_if(std::begin(kRanges), std::end(kRanges),
                                     [&](const auto& e) { return name == QLatin1String(e.first); });
        if (eq <= 0 || it == std::end(kRanges)) {
            *error = QStringLiteral("--levels: \"%1\" is not NAME=VALUE with NAME one of InRangeRedMin ... "
                                    "OutRangeBlueMax")
                         .arg(pair);
            return false;
        }
        if (!ok || value < 0 || value > 255) {
            *error = QStringLiteral("--levels: %1 takes a whole number from 0 to 255").arg(name);
            return false;
        }
        r.*(it->second) = value;
    }
    return true;
}

// The level fields show the ranges of one channel, as the page does when that channel is chosen:
// the first channel whose ranges are not neutral.
void showLevels(engine::EngineSettings& s, const LevelsRanges& r) {
    const int channels[3][4] = {
        {r.InRangeRedMin, r.InRangeRedMax, r.OutRangeRedMin, r.OutRangeRedMax},
        {r.InRangeGreenMin, r.InRangeGreenMax, r.OutRangeGreenMin, r.OutRangeGreenMax},
        {r.InRangeBlueMin, r.InRangeBlueMax, r.OutRangeBlueMin, r.OutRangeBlueMax}};
    for (const auto& c : channels) {
        if (c[0] == 0 && c[1] == 255 && c[2] == 0 && c[3] == 255) continue;
        s.tbInputFrom = QString::number(c[0]);
        s.tbInputTo = QString::number(c[1]);
        s.tbOutPutFrom = QString::number(c[2]);
        s.tbOutputTo = QString::number(c[3]);
        return;
    }
}

// A folder stands for the picture files a drop of it would bring, in the same order.
QStringList expandSources(const QStringList& args) {
    QStringList out;
    for (const QString& a : args) {
        const QFileInfo fi(a);
        if (!fi.isDir()) {
            out << fi.absoluteFilePath();
            continue;
        }
        out << collectDropped({{fi.absoluteFilePath()}});
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    // vips' worker threads would each get a malloc arena of their own, and the pictures freed in
    // them stay with the process: two arenas keep the peak near the files in work (measured with
    // one and with every core converting). First, before any thread starts.
    mallopt(M_ARENA_MAX, 2);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();

    // The program's start-up finds a system new enough for every filter; so does the runner.
    GlobalProperties::IsOSLion = true;
    GlobalProperties::IsOSMavericks = true;

    engine::EngineSettings settings = engine::EngineSettings::windowDefaults();
    QString outDir;
    int jobs = 0;
    QStringList sources;
    LevelsRanges levels;
    bool levelsGiven = false;
    QString error;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto next = [&](QString* v) {
            if (i + 1 >= args.size()) return false;
            *v = args[++i];
            return true;
        };
        QString v;
        if (a == "--settings") {
            if (!next(&v)) return usage("--settings needs a file");
            QFile f(v);
            if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return usage("cannot read " + v);
            const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
            for (const QString& line : lines) {
                const QString t = line.trimmed();
                if (t.isEmpty() || t.startsWith('#')) continue;
                if (!applyPair(settings, t, &error)) return usage(error);
            }
        } else if (a == "--set") {
            if (!next(&v)) return usage("--set needs NAME=VALUE");
            if (!applyPair(settings, v, &error)) return usage(error);
        } else if (a == "--trash") {
            settings.PrefMovetotrash = true;
        } else if (a == "--keep-dates") {
            GlobalProperties::PrefKeepOriginalData = true;
        } else if (a == "--date") {
            if (!next(&v)) return usage("--date needs a value");
            const QDateTime d = QDateTime::fromString(v, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!d.isValid()) return usage("bad date \"" + v + "\", expected YYYY-MM-DD HH:MM:SS");
            GlobalProperties::setDateValue(d);
        } else if (a == "--levels") {
            if (!next(&v)) return usage("--levels needs NAME=VALUE[,NAME=VALUE...]");
            if (!applyLevels(levels, v, &error)) return usage(error);
            levelsGiven = true;
        } else if (a == "--jobs") {
            bool ok = false;
            if (next(&v)) jobs = v.toInt(&ok);
            if (!ok || jobs < 1 || jobs > 256) return usage("--jobs needs a number of files from 1 to 256");
        } else if (a == "--decode-limit") {
            bool ok = false;
            const int seconds = next(&v) ? v.toInt(&ok) : 0;
            if (!ok || seconds < 1 || seconds > 3600)
                return usage("--decode-limit needs a number of seconds from 1 to 3600");
            imaging::DecoderLimits limits = imaging::decoderLimits();
            limits.headerMs = limits.pixelsMs = seconds * 1000;
            imaging::setDecoderLimits(limits);
        } else if (a == "--out") {
            if (!next(&outDir)) return usage("--out needs a folder");
        } else if (a.startsWith("--")) {
            return usage("unknown option " + a);
        } else {
            sources << a;
        }
    }
    if (levelsGiven) {
        // As the histogram page leaves it: the ranges kept, the histogram ready, and the level
        // fields showing a changed channel (unless they were set themselves).
        GlobalProperties::setLevels(levels);
        GlobalProperties::histrogramIniDone = true;
        if (settings.tbInputFrom == "0" && settings.tbInputTo == "255" && settings.tbOutPutFrom == "0" &&
            settings.tbOutputTo == "255")
            showLevels(settings, levels);
    }
    if (outDir.isEmpty()) return usage("--out is required");
    if (sources.isEmpty()) return usage("no SOURCE given");
    if (!QDir().mkpath(outDir)) return usage("cannot create the output folder " + outDir);
    GlobalProperties::setOutputFolder(QFileInfo(outDir).absoluteFilePath());

    FileList list;
    list.append(expandSources(sources));

    auto eng = std::make_shared<encoderEngine>(&list);
    static_cast<engine::EngineSettings&>(*eng) = settings;
    eng->jobCount = jobs;
    GlobalProperties::encoder = eng;
    GlobalProperties::cancelProcess = false;
    GlobalProperties::isConverting = true;
    eng->start();
    eng->wait();
    GlobalProperties::isConverting = false;

    QTextStream out(stdout);
    int converted = 0, failed = 0;
    const auto outcomes = eng->outcomes();
    for (const auto& o : outcomes) {
        if (o.ok) {
            ++converted;
            out << "ok\t" << printable(o.source) << "\t" << printable(o.output) << "\n";
            // Steps left out for the file (a missing watermark, an impossible size) go to stderr.
            if (!o.reason.isEmpty())
                QTextStream(stderr) << "note: " << printable(o.source) << ": " << printable(o.reason) << "\n";
        } else {
            ++failed;
            out << "failed\t" << printable(o.source) << "\t" << printable(o.reason) << "\n";
        }
    }
    out << "converted " << converted << ", failed " << failed << "\n";
    // The decoder helpers end with the runner (their time counts as its children's).
    imaging::stopDecoderHelpers();
    // The checks that drive the runner read failures from its lines: 0 means the run ended.
    return 0;
}
