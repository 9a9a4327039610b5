// Renders the home list (light and dark, English and Chinese), a card view
// with a formula and the card editor into PNG files:
// lumidex-screenshots <output folder>.
#include "app/home/HomeController.h"
#include "app/preferences/AppPreferences.h"
#include "app/shell/AppShell.h"
#include "app/shell/GlobalState.h"
#include "app/shell/Navigation.h"
#include "core/db/MyDatabase.h"
#include "core/repositories/MetaCardRepository.h"
#include "core/util/ServiceRegistry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>

using namespace lumidex;

namespace {

void wait(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

struct Sample {
    QString title;
    QString content;
    QStringList tags;
    QStringList parents;
};

void createSamples(MyDatabase& db) {
    const QList<Sample> samples{
        {"Euler's identity", "The most beautiful equation: $$e^{i\\pi}+1=0$$", {"maths"}, {}},
        {"Reading list", "* **Gödel, Escher, Bach**\n* *The Art of Computer Programming*\n* [[Euler's identity]]", {"books"}, {}},
        {"Card notes", "Small cards, each with **one idea**, linked by [[Reading list]].", {"method"}, {"Reading list"}},
        {"卡片笔记", "每张卡片只记录**一个想法**，用引用连接起来。", {"方法"}, {"Card notes"}},
        {"Sum of the first n numbers", "$$\\sum_{k=1}^{n} k = \\frac{n(n+1)}{2}$$", {"maths"}, {"Euler's identity"}},
        {"Weekly review", "Look back at the cards of the week and link what belongs together.", {}, {}},
        {"Writing a card",
         "Markers hide while the caret is away: **bold**, *italic*, [[Card notes]].\n"
         "* a list item\n"
         "Inline $$a^2+b^2=c^2$$ and on its own line:\n"
         "$$\\int_0^1 x\\,dx = \\frac{1}{2}$$",
         {"method"},
         {"Card notes"}},
    };
    QDateTime time = QDateTime::currentDateTime().addDays(-3);
    for (const Sample& sample : samples) {
        time = time.addSecs(3600);
        db.transaction([sample, time](DbSession& s) {
              MetaCard card(MetaCard::Init{.title = sample.title, .content = sample.content,
                                           .createdAt = time, .tags = sample.tags});
              card.setFrom(MetaCardRepository::listMetaCardsByTitles(s, sample.parents));
              card.setReferences(
                  MetaCardRepository::listMetaCardsByTitles(s, card.referenceTitles()));
              MetaCardRepository::createOrUpdateMetaCard(s, card);
              s.updateMetaCardRowUpdatedAt(card.id(), time);
          }).waitForFinished();
    }
}

// Through the visual tree: QML items are not always QObject children of their parents.
QQuickItem* findVisibleItem(QQuickItem* root, const QString& objectName) {
    QList<QQuickItem*> pending{root};
    while (!pending.isEmpty()) {
        QQuickItem* item = pending.takeFirst();
        if (!item->isVisible())
            continue;
        if (item->objectName() == objectName)
            return item;
        pending += item->childItems();
    }
    return nullptr;
}

bool save(QQuickWindow* window, const QString& path) {
    wait(600);
    const bool ok = window->grabWindow().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer stopwatch;
    stopwatch.start();
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    AppShell::prepareProcess();
    QGuiApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    QDir().mkpath(out.path());

    QQmlApplicationEngine engine;
    AppShell shell(stopwatch);
    if (!shell.start(engine))
        return 1;
    QQuickWindow* window = shell.window();
    window->resize(420, 820);
    createSamples(ServiceRegistry::instance().find<MyDatabase>());
    if (!waitFor([] { return HomeController::instance().cards()->count() == 7; }, 10000))
        return 1;
    // Let the typesetter finish the formulas of the tiles.
    wait(4000);

    bool ok = true;
    AppPreferences& preferences = AppPreferences::instance();
    for (const QString& language : {QStringLiteral("English"), QStringLiteral("中文")}) {
        preferences.setLanguage(language);
        for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
            preferences.setThemeMode(theme);
            wait(2500);
            const QString name = QStringLiteral("home-%1-%2.png")
                                     .arg(theme, language == QLatin1String("English")
                                                     ? QStringLiteral("en")
                                                     : QStringLiteral("zh"));
            ok = save(window, out.filePath(name)) && ok;
        }
    }

    preferences.setLanguage(QStringLiteral("English"));
    preferences.setThemeMode(QStringLiteral("light"));
    const MetaCardList cards = GlobalState::metaCards();
    for (const MetaCard& card : cards) {
        if (card.title() == QLatin1String("Sum of the first n numbers"))
            Navigation::instance().toCardViewScreen(card);
    }
    wait(5000);
    ok = save(window, out.filePath(QStringLiteral("card-view-formula.png"))) && ok;

    // The editor with the caret inside the bold element: its markers show,
    // the others stay hidden, the formulas are typeset.
    Navigation::instance().backToHome();
    wait(800);
    for (const MetaCard& card : cards) {
        if (card.title() == QLatin1String("Writing a card"))
            Navigation::instance().toEditCardScreen({card, {}, false});
    }
    wait(1500);
    if (QQuickItem* content = findVisibleItem(window->contentItem(), QStringLiteral("contentEditor"))) {
        window->requestActivate();
        content->forceActiveFocus();
        content->setProperty("cursorPosition", 41);
    }
    wait(5000);
    ok = save(window, out.filePath(QStringLiteral("card-editor.png"))) && ok;
    return ok ? 0 : 1;
}
