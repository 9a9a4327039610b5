#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace lumidex::test {

// Runs `work` in a child process that is then killed while what `work` made
// is still alive, as a crash would end it; returns what `work` returned.
inline QString inKilledProcess(const std::function<QString()>& work) {
    int channel[2];
    if (::pipe(channel) != 0)
        qFatal("pipe failed");
    const pid_t child = ::fork();
    if (child < 0)
        qFatal("fork failed");
    if (child == 0) {
        ::close(channel[0]);
        QByteArray answer;
        try {
            answer = work().toUtf8();
        } catch (...) {
            answer = "failed";
        }
        answer += '\n';
        (void)!::write(channel[1], answer.constData(), size_t(answer.size()));
        for (;;)
            ::pause();
    }
    ::close(channel[1]);
    QByteArray answer;
    char c = 0;
    while (::read(channel[0], &c, 1) == 1 && c != '\n')
        answer += c;
    ::close(channel[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return QString::fromUtf8(answer);
}

} // namespace lumidex::test
