// Measures the card markup: parse throughput over a large mixed document, and
// the reading and editing renderings of a long and of a typical card.
// Usage: bench_markup [MB] (default 8, UTF-8 size of the generated document).
// Prints `name value unit` lines.
#include "core/markup/RichTextHtml.h"
#include "core/markup/TextCompiler.h"
#include "core/markup/TextParser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using namespace lumidex;

namespace {

const QStringList kWords = {"note",    "idea",    "graph", "memory",  "project", "card",
                            "theorem", "summary", "draft", "reading", "a",       "the"};
const QStringList kChinese = {u8"笔记", u8"想法", u8"卡片", u8"学习",
                              u8"记忆", u8"问题", u8"定理", u8"总结"};
const QStringList kFormulas = {"x^2", "\\frac{1}{2}", "e^{i\\pi} + 1 = 0",
                               "\\sum_{k=1}^{n} k = \\frac{n(n+1)}{2}", "\\alpha"};

QString words(QRandomGenerator& random, int count) {
    QStringList out;
    for (int i = 0; i < count; ++i) {
        if (random.bounded(4) == 0)
            out << kChinese[int(random.bounded(qsizetype(kChinese.size())))] +
                       kChinese[int(random.bounded(qsizetype(kChinese.size())))];
        else
            out << kWords[int(random.bounded(qsizetype(kWords.size())))];
    }
    return out.join(QLatin1Char(' '));
}

// One line of card text mixing every element, plus the odd unclosed marker.
QString line(QRandomGenerator& random) {
    switch (random.bounded(8)) {
    case 0:
        return "* " + words(random, 6) + " **" + words(random, 2) + "** " + words(random, 3);
    case 1:
        return words(random, 8) + " *" + words(random, 2) + "* " + words(random, 4);
    case 2:
        return words(random, 5) + " [[" + words(random, 2) + "]] " + words(random, 5);
    case 3:
        return words(random, 6) + " $$" +
               kFormulas[int(random.bounded(qsizetype(kFormulas.size())))] + "$$ " +
               words(random, 3);
    case 4:
        return "$$" + kFormulas[int(random.bounded(qsizetype(kFormulas.size())))] + "$$";
    case 5:
        return "***" + words(random, 3) + "*** " + words(random, 6) + " a*b 2 * 3 [link";
    case 6:
        return "  * " + words(random, 5) + " **[[" + words(random, 2) + "]] *" + words(random, 1) +
               "***";
    default:
        return words(random, 14);
    }
}

QString document(QRandomGenerator& random, qsizetype utf8Bytes) {
    QString text;
    qsizetype size = 0;
    while (size < utf8Bytes) {
        const QString next = line(random) + QLatin1Char('\n');
        size += next.toUtf8().size();
        text += next;
    }
    return text;
}

// Best of `rounds` runs, in seconds; `work` returns the seconds it measured.
double bestSeconds(int rounds, const std::function<double()>& work) {
    double best = 1e30;
    for (int i = 0; i < rounds; ++i)
        best = std::min(best, work());
    return best;
}

// Best of `rounds` runs of `work`, in seconds.
double bestOf(int rounds, const std::function<void()>& work) {
    return bestSeconds(rounds, [&] {
        QElapsedTimer timer;
        timer.start();
        work();
        return double(timer.nsecsElapsed()) / 1e9;
    });
}

void print(const char* name, double value, const char* unit) {
    std::printf("%s %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const double megabytes = argc > 1 ? std::max(0.1, std::atof(argv[1])) : 8.0;

    QRandomGenerator random(42);
    const QString large = document(random, qsizetype(megabytes * 1e6));
    const double utf8Megabytes = double(large.toUtf8().size()) / 1e6;
    const double utf16Megabytes = double(large.size()) * 2 / 1e6;

    // The tree is released outside the timed region; its release is measured apart.
    std::unique_ptr<AstNode> tree;
    const double parse = bestSeconds(5, [&] {
        tree.reset();
        QElapsedTimer timer;
        timer.start();
        tree = TextParser(large).parse();
        return double(timer.nsecsElapsed()) / 1e9;
    });
    const double release = bestSeconds(5, [&] {
        tree = TextParser(large).parse();
        QElapsedTimer timer;
        timer.start();
        tree.reset();
        return double(timer.nsecsElapsed()) / 1e9;
    });
    print("markup_document_size", utf8Megabytes, "MB_utf8");
    print("markup_parse_throughput", utf8Megabytes / parse, "MB/s_utf8");
    print("markup_parse_throughput_utf16", utf16Megabytes / parse, "MB/s_utf16");
    print("markup_tree_release_document", release * 1e3, "ms");

    const auto typeset = [](const QString& formula, bool) -> std::optional<QString> {
        return "<img src=\"latex:" + formula + "\">";
    };
    RichTextOptions reading;
    reading.renderLatex = true;
    reading.withJump = true;
    reading.typeset = typeset;
    // Renderings allocate one span per run of text; over megabytes the figure
    // mostly measures page faults, so they are timed on a long card instead.
    const QString longCard = document(random, 64 * 1000);
    const double readingLong = bestOf(20, [&] { TextCompiler(longCard).buildRichText(reading); });
    const double editingLong = bestOf(20, [&] {
        TextCompiler(longCard).buildEditableText(TextSelection::collapsed(100), typeset);
    });
    print("markup_long_card_size", double(longCard.toUtf8().size()), "bytes_utf8");
    print("markup_reading_rendering_long_card", readingLong * 1e3, "ms");
    print("markup_editing_rendering_long_card", editingLong * 1e3, "ms");

    // A typical card: a dozen lines, about 1 KB. The editor renders it on every keystroke.
    QString card;
    for (int i = 0; i < 12; ++i)
        card += line(random) + QLatin1Char('\n');
    const int repeat = 2000;
    const double readingCard = bestOf(3, [&] {
        for (int i = 0; i < repeat; ++i)
            TextCompiler(card).buildRichText(reading);
    });
    const double editingCard = bestOf(3, [&] {
        for (int i = 0; i < repeat; ++i)
            TextCompiler(card).buildEditableText(TextSelection::collapsed(i % card.size()),
                                                 typeset);
    });
    const double htmlCard = bestOf(3, [&] {
        for (int i = 0; i < repeat; ++i)
            toRichTextHtml(TextCompiler(card).buildRichText(reading));
    });
    print("markup_card_size", double(card.toUtf8().size()), "bytes_utf8");
    print("markup_reading_rendering_card", readingCard / repeat * 1e6, "us");
    print("markup_editing_rendering_card", editingCard / repeat * 1e6, "us");
    print("markup_reading_html_card", htmlCard / repeat * 1e6, "us");
    return 0;
}
