// The project screen's row model after an edit, for a project of 2,000 cards
// in 20 open folders of 100:
//   bench_app_project_tree [REPEATS] (default 50)
// First the model alone (the tree edit and the new rows as removals, moves
// and insertions), then the same under a ListView drawn with the screen's
// own row components: the time of a frame rendered right after the edit,
// beside a frame with nothing changed. Run offscreen (QT_QPA_PLATFORM).
// Prints `name value unit` lines (medians).
#include "app/projects/ProjectTreeModel.h"
#include "core/project/Project.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace lumidex;

namespace {

constexpr int folderCount = 20;
constexpr int cardsPerFolder = 100;

void print(const char* name, double value, const char* unit) {
    std::printf("%s %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Fixture {
    Project project = Project::fromName(QStringLiteral("Bench"));
    QHash<QString, MetaCard> cards;
    QStringList ids;

    Fixture() {
        const QString body =
            QStringLiteral("A line of a note that goes on for a while, ").repeated(6);
        for (int f = 0; f < folderCount; ++f) {
            TreeNode folder = TreeNode::folder(QStringLiteral("Folder %1").arg(f),
                                               QStringLiteral("about part %1").arg(f));
            for (int c = 0; c < cardsPerFolder; ++c) {
                MetaCard card(MetaCard::Init{.title = QStringLiteral("Card %1-%2").arg(f).arg(c),
                                             .content = body + QString::number(c)});
                folder.children.append(TreeNode::metaCard(card.id()));
                ids.append(card.id());
                cards.insert(card.id(), card);
            }
            project.tree.append(folder);
        }
    }
};

// The edits a user makes, each undone by the next call of the same edit.
struct Edit {
    const char* name;
    std::function<void(Project&, int)> apply;
};

QList<Edit> edits(const Fixture& fixture) {
    return {
        {"card_move_within_folder",
         [](Project& p, int i) { p.onCardReorder(i % 2 ? 0 : 50, 3, i % 2 ? 50 : 0, 3); }},
        {"card_move_to_other_folder",
         [](Project& p, int i) { p.onCardReorder(0, i % 2 ? 12 : 2, 0, i % 2 ? 2 : 12); }},
        {"folder_move_first_to_last",
         [](Project& p, int i) {
             p.onFolderReorder(i % 2 ? folderCount - 1 : 0, i % 2 ? 0 : folderCount - 1);
         }},
        {"folder_close_and_open",
         [](Project& p, int i) { p.setFolderExpansion(p.tree[5].id, i % 2 == 1); }},
        {"sync_with_2000_card_ids",
         [ids = fixture.ids](Project& p, int) { p.syncTreeWithCards(ids); }},
    };
}

void benchModel(int repeats) {
    Fixture fixture;
    QList<double> builds;
    for (int i = 0; i < repeats; ++i) {
        ProjectTreeModel model;
        QElapsedTimer clock;
        clock.start();
        model.setTree(fixture.project.tree, fixture.cards);
        builds.append(clock.nsecsElapsed() / 1e6);
    }
    print("project_rows_first_build_2000", median(builds), "ms");

    for (const Edit& edit : edits(fixture)) {
        ProjectTreeModel model;
        Project project = fixture.project;
        model.setTree(project.tree, fixture.cards);
        QList<double> times;
        for (int i = 0; i < repeats; ++i) {
            QElapsedTimer clock;
            clock.start();
            edit.apply(project, i);
            model.setTree(project.tree, fixture.cards);
            times.append(clock.nsecsElapsed() / 1e6);
        }
        print(QByteArray("project_rows_after_").append(edit.name).constData(), median(times), "ms");
    }
}

const char* listQml = R"(
import QtQuick
import QtQuick.Controls
import Lumidex
ListView {
    width: 600; height: 800
    model: treeModel
    delegate: Item {
        id: slot
        required property bool isFolder
        required property string title
        required property string subtitle
        required property int cardCount
        required property bool expanded
        width: ListView.view.width
        height: loader.height
        Loader {
            id: loader
            width: parent.width
            sourceComponent: slot.isFolder ? folder : card
        }
        Component {
            id: folder
            ProjectFolderHeader {
                width: slot.width
                title: slot.title
                subtitle: slot.subtitle
                cardCount: slot.cardCount
                expanded: slot.expanded
            }
        }
        Component {
            id: card
            ProjectCardRow { width: slot.width; title: slot.title; subtitle: slot.subtitle }
        }
    }
}
)";

void benchFrames(int repeats) {
    Fixture fixture;
    ProjectTreeModel model;
    model.setTree(fixture.project.tree, fixture.cards);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.rootContext()->setContextProperty(QStringLiteral("treeModel"), &model);
    QQmlComponent component(&engine);
    component.setData(QByteArray(listQml),
                      QUrl::fromLocalFile(QStringLiteral("/bench/ProjectTreeList.qml")));
    std::unique_ptr<QObject> root(component.create());
    auto* list = qobject_cast<QQuickItem*>(root.get());
    if (!list) {
        for (const QQmlError& error : component.errors())
            std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
        return;
    }
    QQuickWindow view;
    view.resize(600, 800);
    list->setParentItem(view.contentItem());
    view.show();
    // Scrolled into the middle, where an edit above moves every row in sight.
    list->setProperty("contentY", 40 * 48 * 10);
    view.grabWindow();

    QList<double> idle;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer clock;
        clock.start();
        view.grabWindow();
        idle.append(clock.nsecsElapsed() / 1e6);
    }
    print("project_frame_without_change", median(idle), "ms");

    Project project = fixture.project;
    for (const Edit& edit : edits(fixture)) {
        QList<double> times;
        for (int i = 0; i < repeats; ++i) {
            QElapsedTimer clock;
            clock.start();
            edit.apply(project, i);
            model.setTree(project.tree, fixture.cards);
            view.grabWindow();
            times.append(clock.nsecsElapsed() / 1e6);
        }
        print(QByteArray("project_frame_after_").append(edit.name).constData(), median(times),
              "ms");
    }
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(3, atoi(argv[1])) : 50;
    benchModel(repeats);
    benchFrames(repeats);
    return 0;
}
