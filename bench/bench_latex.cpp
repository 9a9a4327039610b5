// Measures formula typesetting: loading MathJax into a fresh JS engine, typesetting a set
// of typical card formulas once the engine is warm, and drawing MathJax's SVG into images.
// Usage: bench_latex [rounds] (default 5). Prints `name value unit` lines.
#include "latex/FormulaImage.h"
#include "latex/MathJaxEngine.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>

using namespace lumidex;

namespace {

// Sixteen typical formulas: powers, fractions, sums, integrals, matrices, aligned equations,
// arrows, limits, bold vectors, binomials, a chemistry equation, roots, Greek letters and
// blackboard bold. The first one alone times the first typeset call.
const QStringList kFormulas = {
    "x^2",
    "\\frac{1}{2}",
    "e^{i\\pi} + 1 = 0",
    "\\sum_{k=1}^{n} k = \\frac{n(n+1)}{2}",
    "\\int_0^\\infty e^{-x^2}\\,dx = \\frac{\\sqrt{\\pi}}{2}",
    "\\left(\\begin{matrix}a & b\\\\ c & d\\end{matrix}\\right)",
    "\\begin{aligned} f(x) &= (x+1)^2 \\\\ &= x^2 + 2x + 1 \\end{aligned}",
    "A \\longrightarrow B \\xrightarrow{\\text{map}} C",
    "\\lim_{x \\to 0} \\frac{\\sin x}{x} = 1",
    "\\mathbf{v} \\cdot \\mathbf{w} = \\lVert v \\rVert \\lVert w \\rVert \\cos\\theta",
    "\\binom{n}{k} = \\frac{n!}{k!(n-k)!}",
    "\\ce{2H2 + O2 -> 2H2O}",
    "\\forall \\varepsilon > 0\\ \\exists \\delta > 0",
    "\\sqrt[3]{\\frac{a^3 + b^3}{2}}",
    "\\alpha, \\beta, \\gamma \\in \\mathbb{R}",
    "P(A \\mid B) = \\frac{P(B \\mid A) P(A)}{P(B)}",
};

// Milliseconds from the nanosecond clock, with fractions kept.
double msSince(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// Unlike the other benchmarks, this one does not flush, so the lines may appear only at exit when
// piped.
void print(const char* name, double value, const char* unit) {
    std::printf("%s %.3f %s\n", name, value, unit);
}

} // namespace

int main(int argc, char** argv) {
    // Selects the offscreen platform unless the caller chose one, so the run needs no display; it
    // must be set before the application object exists.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Clamped to at least one round, so "0" or text still gives one round, and the per-formula
    // averages never divide by zero.
    const int rounds = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;

    MathJaxEngine engine;
    QElapsedTimer timer;
    timer.start();
    QString error;
    // The load is the cold figure: a fresh engine loading MathJax. A failure prints the engine's
    // message and exits with 1.
    if (!engine.load(&error)) {
        std::fprintf(stderr, "engine failed to load: %s\n", qPrintable(error));
        return 1;
    }
    print("latex_engine_load_cold", msSince(timer), "ms");

    timer.restart();
    // The first call after loading, with the second argument false, timed apart from the warm
    // calls.
    const TypesetOutcome first = engine.typeset(kFormulas.first(), false);
    print("latex_typeset_first", msSince(timer), "ms");
    if (!first.ok)
        return 1;

    // One pass to let the JIT see every code path, then the measured rounds.
    QStringList svgs;
    // The warm-up pass also keeps each SVG for the drawing figures below; any failing formula
    // stops the run.
    for (const QString& formula : kFormulas) {
        const TypesetOutcome outcome = engine.typeset(formula, true);
        if (!outcome.ok) {
            std::fprintf(stderr, "failed: %s: %s\n", qPrintable(formula),
                         qPrintable(outcome.error));
            return 1;
        }
        svgs.append(outcome.svg);
    }
    // The longest single call over all measured rounds.
    double slowest = 0;
    timer.restart();
    for (int round = 0; round < rounds; ++round) {
        for (const QString& formula : kFormulas) {
            QElapsedTimer one;
            one.start();
            // The second argument alternates by round, so both settings are in the warm average;
            // the outcome is not checked.
            engine.typeset(formula, round % 2 == 0);
            slowest = qMax(slowest, msSince(one));
        }
    }
    // Total time over rounds × 16 calls, for example 5 rounds give 80 calls.
    print("latex_typeset_warm_per_formula", msSince(timer) / (rounds * kFormulas.size()), "ms");
    print("latex_typeset_warm_slowest", slowest, "ms");

    timer.restart();
    qint64 pixels = 0;
    for (int round = 0; round < rounds; ++round) {
        for (const QString& svg : svgs) {
            // Each SVG is drawn with the same colour and the same two numeric settings; a missing
            // image adds no pixels.
            const auto image = renderFormula(svg, QColor(0x20, 0x21, 0x24), 20, 4.5);
            pixels += image ? image->image.width() * image->image.height() : 0;
        }
    }
    print("latex_svg_to_image_per_formula", msSince(timer) / (rounds * svgs.size()), "ms");
    // Average pixel area of the drawn images, the same for every round.
    print("latex_image_pixels_per_formula", double(pixels) / (rounds * svgs.size()), "px");
    return 0;
}
