// lumidex-cli export-markdown [FILE.zip] [--force]
#include "CardStore.h"
#include "CliCommand.h"

#include "core/backup/MarkdownExporter.h"
#include "core/services/DatabaseService.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace lumidex::cli {
namespace {

int runExportMarkdown(const QStringList& args) {
    return guarded([&] {
        const Options options(args, {}, {QStringLiteral("--force")});
        options.expectPositional(0, 1, QStringLiteral("export-markdown [FILE.zip] [--force]"));
        // With no FILE, the archive's default name is used in the current folder.
        const QString target = options.positional().isEmpty()
                                   ? QDir::current().filePath(MarkdownExporter::archiveName())
                                   : options.positional().first();
        CardStore store;
        // Checked before refuseExistingTarget, so even --force cannot replace the database that is
        // open.
        if (DatabaseService::isDatabaseFile(target, store.db.path()))
            throw std::runtime_error("cannot write over the database in use");
        refuseExistingTarget(target, options);
        const MetaCardList cards = store.allCards();
        // Progress goes to standard error only when that is a terminal. "\r" keeps rewriting one
        // line, and the final newline ends it. When standard error is piped, no progress text is
        // written.
        const bool terminal = isatty(STDERR_FILENO);
        MarkdownExporter::writeMarkdownZip(cards, target,
                                           [terminal](qsizetype done, qsizetype total) {
                                               if (terminal)
                                                   std::fprintf(stderr, "\rexporting %lld/%lld",
                                                                qlonglong(done), qlonglong(total));
                                           });
        if (terminal)
            std::fputc('\n', stderr);
        // The path is shown absolute, so a relative FILE is reported as the place it was actually
        // written.
        printLine(QStringLiteral("exported %1 cards to %2")
                      .arg(cards.size())
                      .arg(QFileInfo(target).absoluteFilePath()));
        return 0;
    });
}

const CommandRegistration registration(
    {QStringLiteral("export-markdown"),
     QStringLiteral("export-markdown [FILE.zip] [--force]  every card as a Markdown file in one "
                    "zip;\n"
                    "                          an existing FILE is replaced only with --force"),
     runExportMarkdown});

} // namespace
} // namespace lumidex::cli
