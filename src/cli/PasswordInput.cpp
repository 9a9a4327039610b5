#include "PasswordInput.h"

#include "CardStore.h"

#include <cstdio>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace lumidex::cli {

namespace {

// Terminal echo off for its lifetime; restored however the read ends.
class EchoOff {
public:
    EchoOff() {
        if (tcgetattr(STDIN_FILENO, &m_saved) != 0)
            return;
        termios quiet = m_saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        m_active = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        if (m_active)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    termios m_saved{};
    bool m_active = false;
};

QString readLineFromTerminal() {
    std::string line;
    {
        // Off before the prompt: whatever is typed after it is not shown.
        EchoOff quiet;
        std::fputs("WebDAV password: ", stderr);
        std::fflush(stderr);
        for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar())
            line.push_back(char(c));
    }
    // The Enter that ended the line was not echoed either.
    std::fputc('\n', stderr);
    return QString::fromStdString(line);
}

} // namespace

QString readPasswordFromStandardInput() {
    QString password = isatty(STDIN_FILENO) ? readLineFromTerminal() : readStandardInput();
    while (password.endsWith(QLatin1Char('\n')) || password.endsWith(QLatin1Char('\r')))
        password.chop(1);
    if (password.isEmpty())
        throw UsageError(QStringLiteral("no password on standard input"));
    return password;
}

} // namespace lumidex::cli
