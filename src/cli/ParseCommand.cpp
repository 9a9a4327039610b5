// lumidex-cli parse [--jsonl]: prints the syntax tree of card contents read
// from standard input, for diagnosing the markup parser.
#include "CliCommand.h"

#include "core/markup/AstNode.h"
#include "core/markup/TextParser.h"

#include <QByteArray>
#include <QStringDecoder>

#include <cstdio>
#include <optional>

namespace lumidex::cli {
namespace {

// Collects all of standard input in 64 KiB chunks. fread returns 0 at end of file and on a read
// error alike, so either one ends the loop with whatever was read. The bytes stay undecoded, so
// each caller chooses how to split and decode them.
QByteArray readStandardInput() {
    QByteArray bytes;
    char buffer[65536];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, stdin)) > 0)
        bytes.append(buffer, qsizetype(count));
    return bytes;
}

// Content is taken exactly as given; the plain UTF-8 decoder would drop a
// leading byte order mark.
QString decodeUtf8(const QByteArray& bytes) {
    // A fresh decoder is built for each call, so in --jsonl mode a byte order mark at the start of
    // any line is kept, not only one at the start of the input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

void appendJsonString(QString& out, const QString& text) {
    out += QLatin1Char('"');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case u'"':
            out += QLatin1String("\\\"");
            continue;
        case u'\\':
            out += QLatin1String("\\\\");
            continue;
        case u'\n':
            out += QLatin1String("\\n");
            continue;
        case u'\r':
            out += QLatin1String("\\r");
            continue;
        case u'\t':
            out += QLatin1String("\\t");
            continue;
        default:
            break;
        }
        // The check looks both forward and back, so both halves of a valid pair pass through
        // unchanged and only an unpaired half is escaped.
        const bool pairedSurrogate =
            (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ||
            (QChar::isLowSurrogate(c) && i > 0 && text[i - 1].isHighSurrogate());
        // Lone surrogates are escaped so that offsets stay exact in UTF-8 output.
        if (c < 0x20 || (QChar::isSurrogate(c) && !pairedSurrogate))
            out += QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
        else
            out += QChar(c);
    }
    out += QLatin1Char('"');
}

// One JSON string literal with optional white space around it.
std::optional<QString> parseJsonString(const QString& line) {
    // Accepts exactly one JSON string literal and returns its decoded text. It returns nullopt for
    // a missing opening quote, an unterminated string, a raw control unit, an unknown escape or
    // any text after the closing quote.
    qsizetype i = 0;
    const auto skipSpace = [&] {
        while (i < line.size() && (line[i] == QLatin1Char(' ') || line[i] == QLatin1Char('\t') ||
                                   line[i] == QLatin1Char('\r') || line[i] == QLatin1Char('\n')))
            ++i;
    };
    skipSpace();
    if (i >= line.size() || line[i] != QLatin1Char('"'))
        return std::nullopt;
    ++i;
    QString out;
    while (true) {
        if (i >= line.size())
            return std::nullopt;
        const QChar c = line[i++];
        if (c == QLatin1Char('"'))
            break;
        if (c.unicode() < 0x20)
            return std::nullopt;
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        if (i >= line.size())
            return std::nullopt;
        const char16_t escape = line[i++].unicode();
        switch (escape) {
        case u'"':
        case u'\\':
        case u'/':
            out += QChar(escape);
            break;
        case u'b':
            out += QChar(0x08);
            break;
        case u'f':
            out += QChar(0x0C);
            break;
        case u'n':
            out += QChar(0x0A);
            break;
        case u'r':
            out += QChar(0x0D);
            break;
        case u't':
            out += QChar(0x09);
            break;
        case u'u': {
            bool ok = false;
            const uint unit = line.mid(i, 4).toUInt(&ok, 16);
            if (!ok || line.mid(i, 4).size() != 4 || line[i] == QLatin1Char('+') ||
                line[i] == QLatin1Char('-'))
                return std::nullopt;
            out += QChar(char16_t(unit));
            i += 4;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    // Only white space may follow the closing quote, so two literals on one line are rejected.
    skipSpace();
    if (i != line.size())
        return std::nullopt;
    return out;
}

// Walks the tree depth-first in pre-order and flattens it into one list. The root itself is not
// emitted. Each node becomes [kind, start, end, display, text], where display is true or false
// only for Latex nodes and null otherwise. `first` is shared through the recursion so the
// separators come out right across levels.
void appendNodes(QString& out, const AstNode& node, bool& first) {
    for (const auto& child : node.children()) {
        out += first ? QLatin1String("[") : QLatin1String(", [");
        first = false;
        appendJsonString(out, child->kindName());
        out += QStringLiteral(", %1, %2, ").arg(child->start()).arg(child->end());
        if (child->kind() == AstKind::Latex)
            out += static_cast<const LatexNode&>(*child).isDisplay() ? QLatin1String("true")
                                                                     : QLatin1String("false");
        else
            out += QLatin1String("null");
        out += QLatin1String(", ");
        appendJsonString(out, child->text());
        out += QLatin1Char(']');
        appendNodes(out, *child, first);
    }
}

// One output object per input content: the root's toString as "tree" and the flattened list as
// "nodes".
QString jsonLineFor(const QString& content) {
    const auto root = TextParser(content).parse();
    QString out = QLatin1String("{\"tree\": ");
    appendJsonString(out, root->toString());
    out += QLatin1String(", \"nodes\": [");
    bool first = true;
    appendNodes(out, *root, first);
    out += QLatin1String("]}");
    return out;
}

// Splitting on '\n' leaves a carriage return at the end of a line, which parseJsonString skips as
// white space. Blank lines are skipped but still counted, so error numbers match the input lines
// starting from 1. The first bad line stops the run with exit 1, after the lines before it were
// already printed.
int runJsonLines(const QByteArray& input) {
    const QList<QByteArray> lines = input.split('\n');
    for (qsizetype number = 0; number < lines.size(); ++number) {
        const QByteArray& line = lines[number];
        if (line.trimmed().isEmpty())
            continue;
        const std::optional<QString> content = parseJsonString(decodeUtf8(line));
        if (!content) {
            printError(QStringLiteral("line %1: not a JSON string").arg(number + 1));
            return 1;
        }
        printLine(jsonLineFor(*content));
    }
    return 0;
}

int runParse(const QStringList& args) {
    // Only no arguments or exactly "--jsonl" are accepted; anything else prints the usage and
    // gives exit 2.
    const bool jsonLines = args == QStringList{QStringLiteral("--jsonl")};
    if (!args.isEmpty() && !jsonLines) {
        printError(QStringLiteral("usage: parse [--jsonl]"));
        return 2;
    }
    const QByteArray input = readStandardInput();
    if (jsonLines)
        return runJsonLines(input);
    // Without --jsonl the whole input is a single content, and its tree is printed as text.
    printLine(TextParser(decodeUtf8(input)).parse()->toString());
    return 0;
}

// A file-scope object, so it is built before main runs; it carries the command name, its help line
// and runParse.
const CommandRegistration registration(
    {QStringLiteral("parse"),
     QStringLiteral("parse [--jsonl]      print the syntax tree of the card content on standard "
                    "input (--jsonl: one JSON string per line in, one JSON object per line out)"),
     runParse});

} // namespace
} // namespace lumidex::cli
