// Live markup in the content field: the time one keystroke and one caret move
// cost in a 50,000-character card shown in a real QML TextArea, with formulas
// typeset beforehand. Usage: bench_app_highlight [characters] (default 50000).
// Prints `name value unit` lines; times are medians.
#include "app/editor/ContentHighlighter.h"
#include "app/latex/LatexTypesetter.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace lumidex;

namespace {

const QStringList kWords = {"note",    "idea",    "graph", "memory",  "project", "card",
                            "theorem", "summary", "draft", "reading", "a",       "the"};
const QStringList kFormulas = {"x^2", "\\frac{1}{2}", "e^{i\\pi} + 1 = 0",
                               "\\sum_{k=1}^{n} k = \\frac{n(n+1)}{2}", "\\alpha"};

QString pick(QRandomGenerator& random, const QStringList& list) {
    return list[int(random.bounded(qsizetype(list.size())))];
}

QString words(QRandomGenerator& random, int count) {
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << pick(random, kWords);
    return out.join(QLatin1Char(' '));
}

// Paragraphs and lists of a long note, every element now and then.
QString paragraph(QRandomGenerator& random) {
    switch (random.bounded(6)) {
    case 0:
        return "* " + words(random, 6) + " **" + words(random, 2) + "** " + words(random, 3) +
               "\n* " + words(random, 8) + "\n  * " + words(random, 4) + " *" + words(random, 1) + "*";
    case 1:
        return words(random, 30) + " *" + words(random, 2) + "* " + words(random, 20) + " [[" +
               words(random, 2) + "]] " + words(random, 10);
    case 2:
        return words(random, 25) + " $$" + pick(random, kFormulas) + "$$ " + words(random, 15);
    case 3:
        return words(random, 12) + "\n$$" + pick(random, kFormulas) + "$$\n" + words(random, 12);
    default:
        return words(random, 20) + " **" + words(random, 3) + "** " + words(random, 30);
    }
}

QString card(QRandomGenerator& random, int characters) {
    QString text;
    while (text.size() < characters)
        text += paragraph(random) + QStringLiteral("\n\n");
    return text.left(characters);
}

// The field alone, or with the highlighter bound as the editor binds it.
QByteArray fieldQml(bool highlighted) {
    QByteArray qml = R"(
import QtQuick
import QtQuick.Controls
import Lumidex

Item {
    id: root
    width: 700
    height: 800
    property alias area: area
    TextArea {
        id: area
        width: 700
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        font.pixelSize: 15
    }
)";
    if (highlighted) {
        qml += R"(
    required property ContentHighlighter highlighter
    FormulaOverlays { parent: area; textArea: area; highlighter: root.highlighter }
    Binding { target: root.highlighter; property: "document"; value: area.textDocument }
    Binding { target: root.highlighter; property: "pixelSize"; value: area.font.pixelSize }
)";
    }
    return qml + "}\n";
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void print(const char* name, double value, const char* unit) {
    std::printf("%s %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

struct Field {
    QQmlEngine engine;
    std::unique_ptr<QObject> root;
    QQuickItem* area = nullptr;

    Field(ContentHighlighter* highlighter, LatexTypesetter* typesetter) {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        if (typesetter)
            engine.addImageProvider(LatexTypesetter::providerName(), typesetter->createImageProvider());
        QQmlComponent component(&engine);
        component.setData(fieldQml(highlighter != nullptr), QUrl::fromLocalFile(QStringLiteral("Field.qml")));
        if (component.isError())
            qFatal("%s", qPrintable(component.errorString()));
        QVariantMap properties;
        if (highlighter)
            properties.insert(QStringLiteral("highlighter"), QVariant::fromValue(highlighter));
        root.reset(component.createWithInitialProperties(properties));
        if (!root)
            qFatal("%s", qPrintable(component.errorString()));
        area = root->property("area").value<QQuickItem*>();
    }
    void select(int position) {
        QMetaObject::invokeMethod(area, "select", Q_ARG(int, position), Q_ARG(int, position));
    }
    void insert(int position, const QString& text) {
        QMetaObject::invokeMethod(area, "insert", Q_ARG(int, position), Q_ARG(QString, text));
    }
};

// Median milliseconds of `step`, the event loop run between steps: timed too
// with `withEvents` (work the step left queued, such as moving overlays).
double medianMs(int rounds, bool withEvents, const std::function<void(int)>& prepare,
                const std::function<void(int)>& step) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        prepare(i);
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        step(i);
        if (withEvents)
            QCoreApplication::processEvents();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        QCoreApplication::processEvents();
    }
    return median(times);
}

struct Figures {
    double keystroke = 0;
    double keystrokeWithEvents = 0;
    double caretMove = 0;
};

Figures measure(const QString& text, ContentHighlighter* highlighter, LatexTypesetter* typesetter) {
    Field field(highlighter, typesetter);
    field.area->setProperty("text", text);
    QCoreApplication::processEvents();
    QRandomGenerator random(7);
    const int middle = int(text.size() / 2);
    Figures figures;
    const auto select = [&](int i) { field.select(middle + i); };
    const auto type = [&](int i) { field.insert(middle + i, QStringLiteral("x")); };
    figures.keystroke = medianMs(301, false, select, type);
    figures.keystrokeWithEvents = medianMs(301, true, select, type);
    const int length = field.area->property("length").toInt();
    figures.caretMove = medianMs(
        301, false, [](int) {}, [&](int) { field.select(int(random.bounded(length))); });
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    const int characters = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 50000;
    QRandomGenerator random(42);
    const QString text = card(random, characters);

    // The field alone, for what the highlighter adds to it.
    const Figures plain = measure(text, nullptr, nullptr);

    LatexTypesetter typesetter;
    int formulas = 0;
    {
        // Typeset the card's formulas once, as an open editor would have.
        ContentHighlighter warmUp(&typesetter, nullptr);
        Field field(&warmUp, &typesetter);
        field.area->setProperty("text", text);
        QElapsedTimer waited;
        waited.start();
        int settled = 0;
        while (waited.elapsed() < 120000 && settled < 20) {
            const int before = warmUp.formulas()->rowCount();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            settled = warmUp.formulas()->rowCount() == before && before > 0 ? settled + 1 : 0;
        }
        formulas = warmUp.formulas()->rowCount();
    }
    ContentHighlighter highlighter(&typesetter, nullptr);
    const Figures highlighted = measure(text, &highlighter, &typesetter);

    print("highlight_card_characters", double(text.size()), "chars");
    print("highlight_typeset_formulas", double(formulas), "formulas");
    print("highlight_keystroke_50k", highlighted.keystroke, "ms");
    print("highlight_keystroke_with_events_50k", highlighted.keystrokeWithEvents, "ms");
    print("highlight_caret_move_50k", highlighted.caretMove, "ms");
    print("plain_field_keystroke_50k", plain.keystroke, "ms");
    print("plain_field_keystroke_with_events_50k", plain.keystrokeWithEvents, "ms");
    print("plain_field_caret_move_50k", plain.caretMove, "ms");
    return 0;
}
