#pragma once
// Helpers for the batch-control tests: the test data folder, whole-file reads and a message box
// that records instead of showing.

#include "TestFiles.h"
#include "platform/MessageBox.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <csignal>
#include <sys/resource.h>

namespace batchtest {

inline QString dataFile(const QString& name) {
    return QDir(qEnvironmentVariable("VANTRELL_SOURCE_DIR")).filePath("tests/data/batch/" + name);
}

using testfiles::readAll;
using testfiles::writeAll;

// Writes past that many bytes fail with "file too large" while it lives.
struct FileSizeLimit {
    rlimit saved{};
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved); }
};

// Records every message box for the life of the object.
struct Messages {
    QStringList shown;
    Messages() {
        platform::setMessageBoxHook([this](const QString& text) { shown << text; });
    }
    ~Messages() { platform::setMessageBoxHook({}); }
};

} // namespace batchtest
