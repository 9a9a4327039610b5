// What the process writes to standard error (the logger's records) while a
// piece of code runs.
#pragma once

#include <QString>
#include <QTemporaryFile>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace lumidex::test {

inline QString capturedLog(const std::function<void()>& run) {
    QTemporaryFile file;
    if (!file.open())
        qFatal("cannot capture standard error");
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(file.handle(), STDERR_FILENO);
    run();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    file.seek(0);
    return QString::fromUtf8(file.readAll());
}

} // namespace lumidex::test
